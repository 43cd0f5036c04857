#pragma once
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace velmorant {

// The fixed words an enumeration is stored as in documents. `fromValue` gives the first member
// whose word equals the text exactly (case-sensitive), else the fallback member, also for none.
template <typename E, std::size_t N>
class StoredWords {
public:
    constexpr StoredWords(std::array<std::pair<E, const char*>, N> words, E fallback) : words_(words), fallback_(fallback) {}

    QString value(E member) const {
        for (const auto& [candidate, word] : words_)
            if (candidate == member) return QString::fromLatin1(word);
        return QString::fromLatin1(words_[0].second);
    }

    E fromValue(const std::optional<QString>& word) const {
        if (!word) return fallback_;
        for (const auto& [member, stored] : words_)
            if (*word == QLatin1String(stored)) return member;
        return fallback_;
    }

    // Every member in declaration order.
    std::array<E, N> members() const {
        std::array<E, N> all{};
        for (std::size_t i = 0; i < N; ++i) all[i] = words_[i].first;
        return all;
    }

private:
    std::array<std::pair<E, const char*>, N> words_;
    E fallback_;
};

}  // namespace velmorant
