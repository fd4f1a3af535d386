// The outcome of an operation that can fail: its value, or the reason it
// failed as a line a person can read ("cannot read /x/win.ini: Permission
// denied"), without the program's name (rt::say adds that). Every fallible
// operation of the runtime and the desktop answers with one of these, so
// that a caller always asks the same two questions: did it work, and if not,
// why.
//
//     rt::Result<int> r = parse(text);
//     if (!r) { rt::say(r.why()); return 1; }
//     use(*r);
//
// A caller that must tell one kind of failure from another gets a failure
// type of its own as the second argument, Result<T, E>: any type with a
// `why` line, and whatever more it says (E defaults to Failure).
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace rt {

// Why an operation failed: a line for a person.
struct Failure {
    std::string why;
};

inline Failure fail(std::string why) { return Failure{std::move(why)}; }

template <typename T, typename E = Failure>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<T, E>, "a value and a failure of one type could not be told apart");

public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only of a result that is ok().
    T& operator*() { assert(ok()); return std::get<0>(m_state); }
    const T& operator*() const { assert(ok()); return std::get<0>(m_state); }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }
    T value_or(T otherwise) const { return ok() ? std::get<0>(m_state) : std::move(otherwise); }

    // The reason; only of a result that is not ok().
    const std::string& why() const { assert(!ok()); return std::get<1>(m_state).why; }
    const E& failure() const { assert(!ok()); return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// An operation with nothing to give back but whether it worked.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const std::string& why() const { assert(!ok()); return m_failure->why; }
    const E& failure() const { assert(!ok()); return *m_failure; }

private:
    std::optional<E> m_failure;
};

// (Xlib's header defines Status as a macro: a file that includes it writes
// Result<void>.)
using Status = Result<void>;

}  // namespace rt
