#pragma once
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <velmorant/records/stored_words.h>

namespace velmorant {

// A stored word of the records library (plain ASCII) as text.
inline QString storedWordText(std::string_view word) {
    return QString::fromLatin1(word.data(), qsizetype(word.size()));
}

// The fixed words an enumeration is stored as in documents. `fromValue` gives the first member
// whose word equals the text exactly (case-sensitive), else the fallback member, also for none.
template <typename E, std::size_t N>
class StoredWords {
public:
    constexpr StoredWords(records::StoredWords<E, N> words, E fallback) : words_(words), fallback_(fallback) {}
    constexpr StoredWords(typename records::StoredWords<E, N>::Entries words, E fallback)
        : words_(words), fallback_(fallback) {}

    QString value(E member) const { return storedWordText(words_.word(member)); }

    E fromValue(const std::optional<QString>& word) const {
        if (!word) return fallback_;
        for (const auto& [member, stored] : words_.entries())
            if (*word == QLatin1String(stored.data(), qsizetype(stored.size()))) return member;
        return fallback_;
    }

    // Every member in declaration order.
    std::array<E, N> members() const { return words_.members(); }

private:
    records::StoredWords<E, N> words_;
    E fallback_;
};

}  // namespace velmorant
