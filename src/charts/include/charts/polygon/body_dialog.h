#pragma once
// The "Body parameters" dialog of the polygon chart: the physical values (density, susceptibility,
// remanence), the caption and the look of one polygon; "Apply to all" copies the look to every
// polygon and "As default" makes the polygon's slots those of every new polygon. Inversion
// limits of density and susceptibility are set by a right click on their fields.

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrane {

class TPolygonChart;

class BodyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BodyDialog(QWidget *parent = nullptr);

    // The polygon the dialog edits and the chart shape that draws it.
    void setBody(TPolygonChart *chart, int shape, int group, int sub);
    // Fills the controls from the polygon's slots.
    void LoadBody();
    // "Apply": the shape's look and the dialog's values into the slots; the chart redraws and
    // reports a model change.
    void Apply();
    // "As default": Apply, then the polygon's slots become the defaults of new polygons.
    void AsDefault();
    // The limits of density (true) or susceptibility through the "Set minmax values" dialog.
    void EditLimits(bool density);

    QLineEdit *densityEdit() const { return m_edit[0]; }
    QLineEdit *susceptibilityEdit() const { return m_edit[1]; }
    QLineEdit *inclinationEdit() const { return m_edit[2]; }
    QLineEdit *declinationEdit() const { return m_edit[3]; }
    QLineEdit *intensityEdit() const { return m_edit[4]; }
    QComboBox *captionKind() const { return m_captionKind; }
    QLineEdit *captionText() const { return m_captionText; }
    // Boxes 1 colour, 2 pen, 3 brush, 4 gradient, 5 caption kind.
    QCheckBox *applyToAll(int k) const { return m_all[std::size_t(k - 1)]; }
    QLabel *messageLabel() const { return m_message; }
    QWidget *remanenceWindow() const { return m_remanence; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool bodyValid() const;
    void showRemanence();
    void editBrush();
    void editGradient();
    void editPen();
    void editColour();
    void editFont();

    TPolygonChart *m_chart = nullptr;
    int m_shape = -1, m_group = -1, m_sub = -1;
    std::array<QLineEdit *, 5> m_edit {}; // slots 12, 13, 21, 22, 23
    QComboBox *m_captionKind = nullptr;
    QLineEdit *m_captionText = nullptr;
    std::array<QCheckBox *, 5> m_all {};
    QLabel *m_message = nullptr;
    QWidget *m_remanence = nullptr;
    QList<QWidget *> m_physical; // hidden in the geological editor
};

} // namespace kestrane
