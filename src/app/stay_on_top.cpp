#include "app/stay_on_top.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrane {

namespace {

const QString kName = QStringLiteral("modalDialogsUncovered");

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Puts the window into the window manager's layer of windows that stay on top, or takes it out,
// through the window system alone. Qt's own flag is left as it is: on X11 Qt makes a new native
// window for a window whose flag changed when it is shown next, which would lose its place among
// the others and leave a widget's window id stale. A window not mapped yet carries the state in
// its property, which Qt keeps when it maps it; a mapped one asks the window manager.
void setStaysAbove(QWindow &window, bool above)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window.handle())
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atomNamed(c, "_NET_WM_STATE");
    const xcb_atom_t aboveAtom = atomNamed(c, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || aboveAtom == XCB_ATOM_NONE)
        return;

    std::vector<xcb_atom_t> states;
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
        std::free(reply);
    }
    const auto known = std::find(states.begin(), states.end(), aboveAtom);
    if (above && known == states.end())
        states.push_back(aboveAtom);
    else if (!above && known != states.end())
        states.erase(known);
    if (!window.isExposed())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());

    xcb_window_t root = XCB_WINDOW_NONE;
    if (xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)) {
        root = geometry->root;
        std::free(geometry);
    }
    if (root != XCB_WINDOW_NONE) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = aboveAtom;
        message.data.data32[3] = 1; // from an application
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    }
    xcb_flush(c);
}

// Taking the windows that stay on top out of their layer for the time of a dialog and back again
// would lose their order (the window manager puts each at the top of the layer it enters, in the
// order the requests come). The dialog joins their layer instead, before it is mapped (Qt blocks
// the other windows first), so it comes up over them; hidden, it leaves the layer again.
class ModalJoinsStayOnTop final : public QObject
{
public:
    explicit ModalJoinsStayOnTop(QCoreApplication &app) : QObject(&app)
    {
        setObjectName(kName);
        app.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowBlocked && type != QEvent::Hide)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        m_above.erase(std::remove_if(m_above.begin(), m_above.end(),
                                     [](const QPointer<QWindow> &w) { return w.isNull(); }),
                      m_above.end());
        if (type == QEvent::Hide) {
            const auto known = std::find(m_above.begin(), m_above.end(), window);
            if (known != m_above.end()) {
                m_above.erase(known);
                setStaysAbove(*window, false);
            }
            return false;
        }
        // A dialog opened over a dialog put on top must come over it as well.
        if (!window->isTopLevel() || !window->isVisible() || !staysOnTop(window))
            return false;
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || modal == window || staysOnTop(modal))
            return false;
        m_above.emplace_back(modal);
        setStaysAbove(*modal, true);
        return false;
    }

private:
    bool staysOnTop(const QWindow *window) const
    {
        return window->flags().testFlag(Qt::WindowStaysOnTopHint)
            || std::find(m_above.begin(), m_above.end(), window) != m_above.end();
    }

    std::vector<QPointer<QWindow>> m_above; // the dialogs put on top, until they are hidden
};

} // namespace

void KeepModalDialogsUncovered()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    new ModalJoinsStayOnTop(*app);
}

} // namespace kestrane
