#pragma once
// A small result type with the API of C++23 std::expected: core functions that can fail return
// Expected<T> carrying an Error whose text is the message the user sees.
//
// An Error keeps its English text and, for the windows' translation, the marked pattern it was
// made from and the pattern's arguments (numerics/translatable.h marks the texts).

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "numerics/translatable.h"

namespace kestrane {

// Puts args[0] for "%1", args[1] for "%2" … (up to "%9") into `pattern` in one pass, so an
// argument that holds "%2" stays as it is. A "%" not followed by the number of an argument is kept.
inline std::string formatMessage(std::string_view pattern, const std::vector<std::string> &args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1'
            && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

struct Error {
    std::string message; // the English text
    int code = 0; // an optional result code for callers that dispatch on it
    // The marked text with %1, %2 … that `message` was made from, and what they stand for. An
    // empty pattern means the message is its own pattern, with no arguments.
    std::string pattern;
    std::vector<std::string> args;

    Error() = default;
    explicit Error(std::string text, int resultCode = 0)
        : message(std::move(text)), code(resultCode) {}
    Error(std::string markedPattern, std::vector<std::string> arguments, int resultCode)
        : message(formatMessage(markedPattern, arguments)), code(resultCode),
          pattern(std::move(markedPattern)), args(std::move(arguments))
    { }

    // What the translation looks up: the pattern, or the message itself when it has none.
    const std::string &source() const { return pattern.empty() ? message : pattern; }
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

// Passes an error on as it is, with its pattern and arguments for the translation.
inline Unexpected<Error> fail(Error error)
{
    return Unexpected<Error>(std::move(error));
}

// An error made from a marked pattern and its arguments: fail's English text, translatable.
inline Unexpected<Error> failWith(std::string pattern, std::vector<std::string> args, int code = 0)
{
    return Unexpected<Error>(Error(std::move(pattern), std::move(args), code));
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
