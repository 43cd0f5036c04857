#pragma once
// The fixed words the members of an enumeration are stored as in documents and claims.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace velmorant::records {

template <typename E, std::size_t N>
class StoredWords {
public:
    using Entries = std::array<std::pair<E, std::string_view>, N>;

    constexpr explicit StoredWords(Entries entries) : entries_(entries) {}

    // The word `member` is stored as.
    constexpr std::string_view word(E member) const {
        for (const auto& [candidate, stored] : entries_)
            if (candidate == member) return stored;
        return entries_[0].second;
    }
    // The member stored as exactly `word` (case-sensitive); none for any other word.
    constexpr std::optional<E> member(std::string_view word) const {
        for (const auto& [candidate, stored] : entries_)
            if (stored == word) return candidate;
        return std::nullopt;
    }
    // Every member in the table's order.
    constexpr std::array<E, N> members() const {
        std::array<E, N> all{};
        for (std::size_t i = 0; i < N; ++i) all[i] = entries_[i].first;
        return all;
    }
    constexpr const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

}  // namespace velmorant::records
