#pragma once
#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <memory>

namespace velmorant {

// The argument of one member of a family, compared by value.
class FamilyArgument {
public:
    virtual ~FamilyArgument() = default;
    virtual bool equals(const FamilyArgument& other) const = 0;
    virtual std::size_t hash() const = 0;
};

template <typename A>
class TypedFamilyArgument final : public FamilyArgument {
public:
    explicit TypedFamilyArgument(A value) : value(std::move(value)) {}
    bool equals(const FamilyArgument& other) const override {
        auto* typed = dynamic_cast<const TypedFamilyArgument*>(&other);
        return typed && typed->value == value;
    }
    std::size_t hash() const override {
        using ::qHash;
        return qHash(value, 0);
    }
    const A value;
};

// What a container keys its states by: the provider (or family) definition, and for a family
// member its argument.
struct ProviderKey {
    const void* origin = nullptr;
    std::shared_ptr<const FamilyArgument> argument;

    friend bool operator==(const ProviderKey& a, const ProviderKey& b) {
        if (a.origin != b.origin) return false;
        if (a.argument == b.argument) return true;
        return a.argument && b.argument && a.argument->equals(*b.argument);
    }
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const {
        std::size_t h = std::hash<const void*>{}(key.origin);
        if (key.argument) h ^= key.argument->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

}  // namespace velmorant
