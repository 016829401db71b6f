#pragma once
// A small result type with the API of C++23 std::expected: core functions that can fail return
// Expected<T> carrying an Error whose text is the message the user sees.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrane {

struct Error {
    std::string message;
    int code = 0; // an optional result code for callers that dispatch on it

    Error() = default;
    explicit Error(std::string text, int resultCode = 0)
        : message(std::move(text)), code(resultCode) {}
};

template <typename E> class Unexpected {
public:
    explicit Unexpected(E e) : m_error(std::move(e)) {}
    const E &error() const & { return m_error; }
    E &&error() && { return std::move(m_error); }

private:
    E m_error;
};

inline Unexpected<Error> fail(std::string message, int code = 0)
{
    return Unexpected<Error>(Error(std::move(message), code));
}

template <typename T, typename E = Error> class Expected {
public:
    using value_type = T;
    using error_type = E;

    Expected() requires std::is_default_constructible_v<T> : m_v(std::in_place_index<0>) {}
    Expected(const T &v) : m_v(std::in_place_index<0>, v) {}
    Expected(T &&v) : m_v(std::in_place_index<0>, std::move(v)) {}
    template <typename G> Expected(Unexpected<G> u) : m_v(std::in_place_index<1>, std::move(u).error()) {}

    bool has_value() const { return m_v.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T &value() & { assert(has_value()); return std::get<0>(m_v); }
    const T &value() const & { assert(has_value()); return std::get<0>(m_v); }
    T &&value() && { assert(has_value()); return std::get<0>(std::move(m_v)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    template <typename U> T value_or(U &&def) const & { return has_value() ? value() : T(std::forward<U>(def)); }

    const E &error() const { assert(!has_value()); return std::get<1>(m_v); }

private:
    std::variant<T, E> m_v;
};

template <typename E> class Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <typename G> Expected(Unexpected<G> u) : m_error(std::move(u).error()), m_ok(false) {}

    bool has_value() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    void value() const { assert(m_ok); }
    const E &error() const { assert(!m_ok); return m_error; }

private:
    E m_error{};
    bool m_ok = true;
};

} // namespace kestrane
