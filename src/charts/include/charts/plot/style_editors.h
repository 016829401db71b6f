#pragma once
// Editors of the drawing objects: pen, brush, gradient, font and series pointer. Each dialog
// takes a copy of the value, shows it, and gives back the edited value when accepted; the
// series, title and later dialogs open them from their buttons. Controls carry object names so
// tests and settings can reach them.

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "charts/plot/series.h"
#include "charts/plot/style.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kestrane::plot {

// A button that shows a colour value and picks another one in the colour dialog.
class ColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColorButton(int color = kColorBlack, QWidget *parent = nullptr);
    int color() const { return m_color; }
    void setColor(int color);

Q_SIGNALS:
    void colorChanged(int color);

private:
    void pick();
    int m_color;
};

class PenEditor : public QDialog {
    Q_OBJECT

public:
    explicit PenEditor(const Pen &pen, QWidget *parent = nullptr);
    Pen value() const;
    // Runs the dialog; true (and `pen` changed) when accepted.
    static bool edit(Pen &pen, QWidget *parent);

private:
    Pen m_pen;
    QCheckBox *m_visible;
    ColorButton *m_color;
    QComboBox *m_style;
    QSpinBox *m_width;
    QComboBox *m_endStyle;
    QCheckBox *m_smallDots;
};

class BrushEditor : public QDialog {
    Q_OBJECT

public:
    explicit BrushEditor(const Brush &brush, QWidget *parent = nullptr);
    Brush value() const;
    static bool edit(Brush &brush, QWidget *parent);

private:
    ColorButton *m_color;
    QComboBox *m_style;
};

class GradientEditor : public QDialog {
    Q_OBJECT

public:
    explicit GradientEditor(const Gradient &gradient, QWidget *parent = nullptr);
    Gradient value() const;
    static bool edit(Gradient &gradient, QWidget *parent);

private:
    Gradient m_gradient;
    QCheckBox *m_visible;
    QComboBox *m_direction;
    ColorButton *m_start;
    QCheckBox *m_useMiddle;
    ColorButton *m_middle;
    ColorButton *m_end;
    QSpinBox *m_balance;
};

class FontEditor : public QDialog {
    Q_OBJECT

public:
    explicit FontEditor(const Font &font, QWidget *parent = nullptr);
    Font value() const;
    static bool edit(Font &font, QWidget *parent);

private:
    Font m_font;
    QLineEdit *m_name;
    QSpinBox *m_size;
    ColorButton *m_color;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QCheckBox *m_strikeOut;
};

// The pointer's controls on a page of their own (the series editor shows it); every change acts
// on the pointer at once and then calls `changed`.
class PointerPage : public QWidget {
    Q_OBJECT

public:
    explicit PointerPage(Pointer &pointer, QWidget *parent = nullptr);
    std::function<void()> changed;
    void load();

private:
    void notify();
    Pointer &m_pointer;
    bool m_loading = false;
    QCheckBox *m_visible;
    QComboBox *m_style;
    QSpinBox *m_width;
    QSpinBox *m_height;
};

class PointerEditor : public QDialog {
    Q_OBJECT

public:
    explicit PointerEditor(const Pointer &pointer, QWidget *parent = nullptr);
    Pointer value() const { return m_pointer; }
    static bool edit(Pointer &pointer, QWidget *parent);

private:
    Pointer m_pointer;
};

// A button that opens one of the editors above on an object and then calls `changed`.
template <typename T, typename Editor>
QPushButton *editorButton(const QString &caption, const char *name, T &object,
                          std::function<void()> changed, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    QObject::connect(b, &QPushButton::clicked, b, [&object, changed, parent] {
        if (Editor::edit(object, parent) && changed)
            changed();
    });
    return b;
}

} // namespace kestrane::plot
