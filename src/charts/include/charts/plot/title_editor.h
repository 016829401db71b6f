#pragma once
// The title editor of a chart: its text, visibility and font. Changes act on the title at once;
// `changed` then lets the chart repaint.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;

namespace kestrane::plot {

struct ChartTitle;

class TitleEditor : public QDialog {
    Q_OBJECT

public:
    explicit TitleEditor(ChartTitle &title, QWidget *parent = nullptr);

    std::function<void()> changed;

private:
    void notify();

    ChartTitle &m_title;
    QCheckBox *m_visible;
    QPlainTextEdit *m_text;
};

} // namespace kestrane::plot
