#pragma once
// The main window's dialogs and tool windows: each created on first use, one instance of each
// kind, parented to the main window (which frees them) and kept for the rest of the run, so a
// dialog keeps its values between uses. Windows reach the main window's data through their
// constructors, not through a global instance.

#include <QPointer>
#include <QWidget>

#include <typeindex>
#include <unordered_map>
#include <utility>

namespace kestrane {

class DialogHub
{
public:
    explicit DialogHub(QWidget *owner) : m_owner(owner) { }
    DialogHub(const DialogHub &) = delete;
    DialogHub &operator=(const DialogHub &) = delete;

    // The one instance of D, made on first use as D(owner, args...).
    template<typename D, typename... Args> D &get(Args &&...args)
    {
        QPointer<QWidget> &slot = m_windows[std::type_index(typeid(D))];
        if (!slot)
            slot = new D(m_owner, std::forward<Args>(args)...);
        return static_cast<D &>(*slot);
    }

    // The instance of D when it exists.
    template<typename D> D *find() const
    {
        const auto it = m_windows.find(std::type_index(typeid(D)));
        return it == m_windows.end() ? nullptr : static_cast<D *>(it->second.data());
    }

    // Windows made so far and still alive.
    int count() const
    {
        int n = 0;
        for (const auto &w : m_windows)
            n += w.second ? 1 : 0;
        return n;
    }

private:
    QWidget *m_owner;
    std::unordered_map<std::type_index, QPointer<QWidget>> m_windows;
};

} // namespace kestrane
