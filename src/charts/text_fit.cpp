#include "charts/text_fit.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace kestrane {

namespace {

// The icon and the minimise, maximise and close buttons of a title bar, with its margins.
constexpr int kTitleBarFurniture = 150;

} // namespace

int TitleBarWidth(const QString &title, const QFont &font)
{
    // Title bars often draw bold: measured so, the text never falls short.
    QFont bold(font);
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarFurniture;
}

namespace {

// Fits the window again when it is shown: a dialog that makes its layout only then (the input
// dialog) has none before.
class FitWhenShown final : public QObject
{
public:
    explicit FitWhenShown(QWidget &window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            m_window.removeEventFilter(this);
            FitWindowToTitle(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void FitWindowToTitle(QWidget &window)
{
    int need = TitleBarWidth(window.windowTitle(), window.font());
    if (const QScreen *screen = window.screen())
        need = std::min(need, screen->availableGeometry().width());
    // A layout that sets its window's minimum size (the input dialog's) would undo a minimum
    // width given to the window: the layout itself is given the width then.
    QLayout *layout = window.layout();
    if (auto *column = qobject_cast<QVBoxLayout *>(layout)) {
        const QMargins m = column->contentsMargins();
        column->addStrut(need - m.left() - m.right());
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(need - m.left() - m.right(), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
    } else if (!layout && !window.isVisible()) {
        new FitWhenShown(window);
    }
    window.setMinimumWidth(std::max(window.minimumWidth(), need));
    if (window.width() < need)
        window.resize(need, window.height());
}

QString GetFittedText(QWidget *parent, const QString &caption, const QString &label,
                      QLineEdit::EchoMode mode, const QString &text, bool *ok)
{
    QInputDialog d(parent);
    d.setObjectName(QStringLiteral("inputDialog"));
    d.setWindowTitle(caption);
    d.setLabelText(label);
    d.setTextEchoMode(mode);
    d.setTextValue(text);
    FitWindowToTitle(d);
    const bool accepted = d.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? d.textValue() : text;
}

} // namespace kestrane
