#pragma once
#include <QString>
#include <initializer_list>

namespace velmorant::l10n {

// One case of a counted text: an exact count ("=2") or a plural category ("one", "other").
struct PluralCase {
    enum class Kind { exact, zero, one, two, few, many, other };
    Kind kind;
    int value = 0;

    static constexpr PluralCase exactly(int count) { return {Kind::exact, count}; }
    static constexpr PluralCase zero() { return {Kind::zero}; }
    static constexpr PluralCase one() { return {Kind::one}; }
    static constexpr PluralCase two() { return {Kind::two}; }
    static constexpr PluralCase few() { return {Kind::few}; }
    static constexpr PluralCase many() { return {Kind::many}; }
    static constexpr PluralCase other() { return {Kind::other}; }
};

// The index of the case a count selects: an exact case for its count; for 0 the "zero" case and for
// 1 the "one" case, where the text has them; otherwise the case of the language's plural category,
// falling back to "other" (which every counted text has; -1 when it is missing).
int selectPluralCase(const QString& localeName, int count, std::initializer_list<PluralCase> cases);

}  // namespace velmorant::l10n
