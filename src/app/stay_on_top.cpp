#include "app/stay_on_top.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace kestrane {

namespace {

const QString kName = QStringLiteral("modalDialogsUncovered");

class StepDownWhileBlocked final : public QObject
{
public:
    explicit StepDownWhileBlocked(QCoreApplication &app) : QObject(&app)
    {
        setObjectName(kName);
        app.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowBlocked && type != QEvent::WindowUnblocked)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isTopLevel())
            return false;
        m_stepped.erase(std::remove_if(m_stepped.begin(), m_stepped.end(),
                                       [](const QPointer<QWindow> &w) { return w.isNull(); }),
                        m_stepped.end());
        const auto known = std::find(m_stepped.begin(), m_stepped.end(), window);
        if (type == QEvent::WindowBlocked) {
            if (known == m_stepped.end() && window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
                window->setFlag(Qt::WindowStaysOnTopHint, false);
                m_stepped.emplace_back(window);
            }
        } else if (known != m_stepped.end()) {
            m_stepped.erase(known);
            window->setFlag(Qt::WindowStaysOnTopHint, true);
        }
        return false;
    }

private:
    std::vector<QPointer<QWindow>> m_stepped; // the windows stepped down, to go back on top
};

} // namespace

void KeepModalDialogsUncovered()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    new StepDownWhileBlocked(*app);
}

} // namespace kestrane
