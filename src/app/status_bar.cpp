#include "app/status_bar.h"

#include <QLabel>
#include <QProgressBar>

namespace kestrane {

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // Fixed widths keep the readouts from jumping while the cursor moves; the hint panel takes
    // what is left.
    constexpr std::array<int, kPanelCount> widths = {24, 24, 190, 0, 150, 140, 80, 120};
    for (int i = 0; i < kPanelCount; ++i) {
        QWidget *w;
        if (i == kGaugePanel) {
            m_gauge = new QProgressBar(this);
            m_gauge->setRange(0, 100);
            m_gauge->setValue(0);
            m_gauge->setTextVisible(false);
            w = m_gauge;
        } else {
            auto *label = new QLabel(this);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setTextFormat(Qt::PlainText);
            w = label;
        }
        w->setObjectName(QStringLiteral("panel%1").arg(i));
        if (widths[std::size_t(i)] > 0)
            w->setFixedWidth(widths[std::size_t(i)]);
        else // a long hint is cut, it never widens the window
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addPermanentWidget(w, widths[std::size_t(i)] > 0 ? 0 : 1);
        m_panels[std::size_t(i)] = w;
    }
}

QString MainStatusBar::panelText(int panel) const
{
    if (const auto *label = qobject_cast<const QLabel *>(m_panels.at(std::size_t(panel))))
        return label->text();
    return {};
}

void MainStatusBar::setPanelText(int panel, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(m_panels.at(std::size_t(panel))))
        label->setText(text);
}

} // namespace kestrane
