#pragma once
// Series of the chart layer: the data of one curve, point set, filled area or set of shapes, with
// its look, and the drawing and hit testing that depend only on the axes' scale maps.

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "charts/plot/axis.h"
#include "charts/plot/style.h"
#include "numerics/arrays.h"

namespace kestrane::plot {

enum class SeriesKind { Line, Point, Area, Map };

// The marker drawn at every point of a line or point series. Sizes are half-sizes in pixels: a
// 3 x 3 circle spans 7 pixels.
struct Pointer {
    int color = kColorDefault; // fill; default = the point's colour
    Brush brush;
    bool dark3D = true;
    Gradient gradient;
    int horizSize = 4;
    Pen pen;
    PointerStyle style = PointerStyle::Rectangle;
    int vertSize = 4;
    bool visible = true;
};

struct Callout {
    Pen arrow;
    ArrowHead arrowHead = ArrowHead::None;
    int arrowHeadSize = 8;
    int distance = 0;
    PointerStyle style = PointerStyle::Rectangle;
    int color = kColorBlack;
    Brush brush;
    int horizSize = 4;
    Pen pen;
    int vertSize = 4;
    Gradient gradient;
    bool visible = false;
    int length = 0;
};

// Text marks drawn beside the points.
struct Marks {
    int angle = 0;
    Pen arrow;
    int arrowLength = 8;
    Callout callout;
    int backColor = 0xE1FFFF; // pale yellow
    Bevel bevel = Bevel::None;
    int bevelWidth = 2;
    Brush brush{0xE1FFFF, BrushStyle::Solid};
    bool clip = false;
    int color = 0xE1FFFF;
    Font font;
    Pen pen;
    Gradient gradient;
    bool multiLine = false;
    ShapeStyle shapeStyle = ShapeStyle::Rectangle;
    MarksStyle style = MarksStyle::Label;
    bool visible = false;
    int transparency = 0;
    Shadow shadow;
    bool transparent = false;
    int drawEvery = 1;
};

// An added list of one value per point ("StdError", "TMPINT" …). Every added point appends the
// value left in `pending` beforehand.
struct ValueList {
    QString name;
    arofdoubleM values;
    double pending = 0;
};

struct DrawContext {
    ScaleMap horiz;
    ScaleMap vert;
    QRectF plot;
    // When set, the boxes of the marks drawn so far in this picture: a mark that would overlap
    // one of them is not drawn, and each drawn mark adds its box.
    std::vector<QRectF> *takenMarks = nullptr;
    // Marks kept off the curves as well: the lines and markers of every series shown, in pixels.
    // A mark then takes the first place around its point (above, below, right, left, then the
    // corners) inside the plot where it covers none of them and no mark drawn before it; with no
    // such place it is left out.
    const std::vector<QLineF> *curveLines = nullptr;
    const std::vector<QRectF> *curveMarkers = nullptr;
    // The series draws no marks: the chart draws them after every series.
    bool marksLater = false;
};

// A hit on a series: the point index, or -999 for a hit inside a figure off its points.
struct SeriesHit {
    int index = -1;
    bool onSegment = false;
};

class Series {
public:
    Series();
    virtual ~Series();
    Series(const Series &) = delete;
    Series &operator=(const Series &) = delete;

    virtual SeriesKind kind() const = 0;
    // The name under which the settings texts know the kind, and the class name they test.
    virtual QString typeName() const = 0;
    virtual QString className() const = 0;

    // Look, in the order the series settings text stores it.
    int color = kColorRed;
    bool colorEachPoint = false;
    Brush brush;
    Pen pen;
    int cursor = 0;
    Marks marks;
    bool drawFlag = true; // kept for the settings texts
    // State.
    QString title; // rich text shown in the legend
    bool active = true;
    bool showInLegend = true;
    AxisSide horizAxis = AxisSide::Bottom;
    AxisSide vertAxis = AxisSide::Left;
    bool NoSettings = false;
    bool NoClick = false;
    bool ClickInside = false;
    bool NoAutoX = false;
    bool NoAutoY = false;
    bool ErrorGates = false;
    bool ErrorGatesAcross = false; // the "StdError" values are x values: bars run across
    QString DefaultText;
    // A series that follows this one's legend check box (the computed curve of an observed one):
    // switching this series on or off in the legend gives the partner the same state. Not owned.
    Series *LegendPartner = nullptr;
    // Back reference for the owner of a group of curves (a sounding curve set); not owned.
    void *Group = nullptr;
    // Optional per-point pen: receives the series, the point index and the colour and width the
    // line would take, and may change both.
    std::function<void(const Series &, int, int &, int &)> OnPointPen;

    // Points.
    int count() const { return int(m_x.size()); }
    int addXY(double x, double y, const QString &label = {}, int pointColor = kColorDefault);
    void clear();
    void deletePoint(int index);
    double xValue(int i) const { return m_x[std::size_t(i)]; }
    double yValue(int i) const { return m_y[std::size_t(i)]; }
    void setXY(int i, double x, double y);
    const arofdoubleM &xValues() const { return m_x; }
    const arofdoubleM &yValues() const { return m_y; }
    int pointColor(int i) const { return m_colors[std::size_t(i)]; }
    void setPointColor(int i, int c) { m_colors[std::size_t(i)] = c; }
    const QString &label(int i) const { return m_labels[std::size_t(i)]; }
    void setLabel(int i, const QString &s) { m_labels[std::size_t(i)] = s; }
    // Colour a point is drawn in: its own, else the series colour; "none" for a gap.
    int valueColor(int i) const;
    // A point is drawn unless it is coloured "none" or a value cannot be placed.
    bool isNull(int i) const;

    int addValueList(const QString &name);
    std::vector<ValueList> &valueLists() { return m_lists; }
    const std::vector<ValueList> &valueLists() const { return m_lists; }
    // The index-th list of that name, or null.
    ValueList *valueList(const QString &name, int index = 0);
    const ValueList *valueList(const QString &name, int index = 0) const;

    // Smallest and largest drawable x or y; false without one.
    virtual bool extentX(double &lo, double &hi) const;
    virtual bool extentY(double &lo, double &hi) const;

    virtual void draw(QPainter &p, const DrawContext &ctx) const = 0;
    virtual SeriesHit hitTest(const QPointF &pixel, const DrawContext &ctx) const;
    // The small picture of the series in the legend.
    virtual void drawLegendSymbol(QPainter &p, const QRectF &r) const;
    // Text of the mark of point i, by the marks style.
    QString markText(int i) const;
    // Draws the marks (the series' draw does unless ctx.marksLater).
    void drawMarks(QPainter &p, const DrawContext &ctx) const;
    // What the series draws, for marks that keep off it: its line segments and marker boxes.
    virtual void collectCurveInk(const DrawContext &ctx, std::vector<QLineF> &lines,
                                 std::vector<QRectF> &markers) const;
    // The point whose mark holds the pixel; -1 for none (or when the marks are hidden).
    int marksHitTest(const QPointF &pixel, const DrawContext &ctx) const;

protected:
    QPointF toPixel(int i, const DrawContext &ctx) const;
    // Pixels of the drawable points, cut where a point is null.
    std::vector<QPolygonF> runs(const DrawContext &ctx) const;
    // Half the size of the marker drawn at each point; 0 without markers.
    virtual double markerRadius() const { return 0; }
    // The box of the mark of point i and its text; a null box for a point without a mark.
    QRectF markBox(int i, const DrawContext &ctx, const QFontMetricsF &fm, QString &text) const;
    void drawPointer(QPainter &p, const Pointer &ptr, const QPointF &c, int fill) const;
    bool pointHit(const QPointF &pixel, const DrawContext &ctx, double radius, int &index) const;
    bool insideHit(const QPointF &pixel, const DrawContext &ctx) const;

    arofdoubleM m_x;
    arofdoubleM m_y;
    std::vector<int> m_colors;
    std::vector<QString> m_labels;
    std::vector<ValueList> m_lists;
};

// A polyline through the points with an optional pointer at each, per-point pens, gaps at
// points coloured "none" and error gates from two "StdError" lists.
class LineSeries : public Series {
public:
    LineSeries();
    SeriesKind kind() const override { return SeriesKind::Line; }
    QString typeName() const override { return QStringLiteral("Line"); }
    QString className() const override { return QStringLiteral("LineSeries"); }

    Pen linePen;
    Pointer pointer;

    void draw(QPainter &p, const DrawContext &ctx) const override;
    SeriesHit hitTest(const QPointF &pixel, const DrawContext &ctx) const override;
    void drawLegendSymbol(QPainter &p, const QRectF &r) const override;
    void collectCurveInk(const DrawContext &ctx, std::vector<QLineF> &lines,
                         std::vector<QRectF> &markers) const override;

protected:
    double markerRadius() const override;
    void drawLine(QPainter &p, const DrawContext &ctx) const;
    void drawGates(QPainter &p, const DrawContext &ctx) const;
    void drawPointers(QPainter &p, const DrawContext &ctx) const;
};

// Points alone: the line of a line series hidden.
class PointSeries : public LineSeries {
public:
    PointSeries();
    SeriesKind kind() const override { return SeriesKind::Point; }
    QString typeName() const override { return QStringLiteral("Point"); }
    QString className() const override { return QStringLiteral("PointSeries"); }
};

// The area between the line through the points and the bottom of the value axis, filled with
// the series brush in the series colour.
class AreaSeries : public Series {
public:
    AreaSeries();
    SeriesKind kind() const override { return SeriesKind::Area; }
    QString typeName() const override { return QStringLiteral("Area"); }
    QString className() const override { return QStringLiteral("AreaSeries"); }

    Pen linePen;
    // The area reaches down to this value of the vertical axis when set, else to the axis'
    // minimum end.
    bool useOrigin = false;
    double origin = 0;
    void draw(QPainter &p, const DrawContext &ctx) const override;
    void drawLegendSymbol(QPainter &p, const QRectF &r) const override;
};

// Vertical lines across the whole plot, one at the x value of every point (the y values are not
// used): level marks and limit lines. They take no part in the vertical axis' automatic range.
class VerticalLineSeries : public Series {
public:
    VerticalLineSeries();
    SeriesKind kind() const override { return SeriesKind::Line; }
    QString typeName() const override { return QStringLiteral("VerticalLine"); }
    QString className() const override { return QStringLiteral("VerticalLineSeries"); }

    Pen linePen;
    int addLine(double x, int lineColor = kColorDefault) { return addXY(x, 0.0, {}, lineColor); }
    // The pixel column of line i in the last layout of the axes.
    double linePixel(int i, const DrawContext &ctx) const;

    bool extentY(double &lo, double &hi) const override;
    void draw(QPainter &p, const DrawContext &ctx) const override;
    SeriesHit hitTest(const QPointF &pixel, const DrawContext &ctx) const override;
    void drawLegendSymbol(QPainter &p, const QRectF &r) const override;
};

// Filled polygons ("shapes"), each with its own colour, brush style and gradient. With the marks
// visible, each shape's text is drawn in a mark box at the centre of its extent.
class MapSeries : public Series {
public:
    struct Shape {
        arofcomplexM points; // (x, y) in axis values
        int color = kColorDefault;
        BrushStyle brushStyle = BrushStyle::Solid;
        Pen pen;
        QString text;
        Gradient gradient; // fills the shape in place of the brush when visible
        int id = -1;       // given by addShape
    };

    MapSeries();
    SeriesKind kind() const override { return SeriesKind::Map; }
    QString typeName() const override { return QStringLiteral("Map"); }
    QString className() const override { return QStringLiteral("MapSeries"); }

    std::vector<Shape> shapes;
    // Appends an empty shape with an identifier that no shape of this series had before (clearing
    // the shapes does not start the identifiers again); returns its index.
    int addShape();
    int transparency = 0; // percent, for every filled shape
    // Fired after each shape is filled, with the painter still holding its brush.
    std::function<void(QPainter &, int)> OnShapeDrawn;

    bool extentX(double &lo, double &hi) const override;
    bool extentY(double &lo, double &hi) const override;
    void draw(QPainter &p, const DrawContext &ctx) const override;
    // The index of the last shape holding the point.
    SeriesHit hitTest(const QPointF &pixel, const DrawContext &ctx) const override;
    void drawLegendSymbol(QPainter &p, const QRectF &r) const override;

private:
    QPolygonF shapePolygon(const Shape &s, const DrawContext &ctx) const;
    arofcomplexM allPoints() const;
    void drawShapeMarks(QPainter &p, const DrawContext &ctx) const;

    int m_nextId = 0;
};

} // namespace kestrane::plot
