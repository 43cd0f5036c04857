/*
 * Finds which case of a counted text a count selects, trying exact counts first, then the explicit
 * zero and one cases, then the language's plural category from ICU, and "other" last. ICU rules
 * are built on first use for each locale name and cached behind a mutex, so texts may ask from any
 * thread.
 */
#include "core/l10n/plural_selection.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/plurrule.h>

namespace velmorant::l10n {
namespace {

using Kind = PluralCase::Kind;

// Plural rules are built once per language; the texts ask from any thread.
const icu::PluralRules* rulesFor(const QString& localeName) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<icu::PluralRules>> cache;
    QMutexLocker lock(&mutex);
    auto found = cache.constFind(localeName);
    if (found != cache.cend()) return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
    // A failed build is cached as null, so that locale is not tried again and skips the ICU step.
    if (U_FAILURE(status)) rules.reset();
    cache.insert(localeName, rules);
    return rules.get();
}

// A keyword that is not one of these five counts as "other".
Kind kindOf(const icu::UnicodeString& keyword) {
    if (keyword == u"zero") return Kind::zero;
    if (keyword == u"one") return Kind::one;
    if (keyword == u"two") return Kind::two;
    if (keyword == u"few") return Kind::few;
    if (keyword == u"many") return Kind::many;
    return Kind::other;
}

// The first case of that kind, or -1 when the text has none.
int indexOf(std::initializer_list<PluralCase> cases, Kind kind) {
    int index = 0;
    for (const PluralCase& c : cases) {
        if (c.kind == kind) return index;
        ++index;
    }
    return -1;
}

}  // namespace

int selectPluralCase(const QString& localeName, int count, std::initializer_list<PluralCase> cases) {
    int index = 0;
    for (const PluralCase& c : cases) {
        // An exact case beats any category: with cases {=0, one, other} a count of 0 gives index
        // 0.
        if (c.kind == Kind::exact && c.value == count) return index;
        ++index;
    }
    if (count == 0 && indexOf(cases, Kind::zero) >= 0) return indexOf(cases, Kind::zero);
    if (count == 1 && indexOf(cases, Kind::one) >= 0) return indexOf(cases, Kind::one);
    if (const icu::PluralRules* rules = rulesFor(localeName)) {
        // A category the text lacks falls through to "other": cases {one, other} with a count of 0
        // under English rules give index 1.
        const int byRule = indexOf(cases, kindOf(rules->select(static_cast<int32_t>(count))));
        if (byRule >= 0) return byRule;
    }
    return indexOf(cases, Kind::other);
}

}  // namespace velmorant::l10n
