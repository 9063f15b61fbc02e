// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hooks a test replaces (and the program installs at start-up): each has
// one setter, `T SetX(T)`, that installs a value and returns the one it
// replaced. The program's own install-once calls use the setter directly;
// everything that installs a value for a while uses ScopedHook<SetX>, which
// puts back the value it replaced when it goes, even when a failed
// assertion ends a test early. Given the hook's current value it changes
// nothing and only puts that back: for a scope in which the program itself
// changes the hook.

#include <type_traits>
#include <utility>

namespace fw {

namespace detail {

template <class Setter>
struct HookSetter;

template <class T, class Arg>
struct HookSetter<T (*)(Arg)> {
    static_assert(std::is_same_v<T, std::remove_cvref_t<Arg>>, "a hook's setter returns the value it replaced");
    using Value = T;
};

} // namespace detail

template <auto Set>
class ScopedHook {
public:
    using Value = typename detail::HookSetter<decltype(Set)>::Value;

    explicit ScopedHook(Value value) : m_previous(Set(std::move(value))) {}
    ~ScopedHook() { Set(std::move(m_previous)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Value m_previous;
};

} // namespace fw
