#pragma once
// What listen sockets may hold, counted per socket, per address, per account and for the whole
// service: the query text of their targets, the documents of their query results, and the query
// shapes one account files under one collection (each distinct shape costs every commit to that
// collection a look-up, see ListenIndex).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velmorant::server {

// Filled from ServerConfig (maxListen...) where the service is assembled (listenLimitsOf): the
// bounds have one definition there, none here.
struct ListenLimits {
    std::size_t targetsPerSocket = 0;
    std::size_t queryBytesPerSocket = 0;
    std::size_t queryBytesPerAddress = 0;
    std::size_t queryBytes = 0;
    std::size_t queryBytesPerAccount = 0;
    // Results count each target's documents whole, though targets of the same documents share them.
    std::size_t resultBytesPerSocket = 0;
    std::size_t resultBytesPerAddress = 0;
    std::size_t resultBytesPerAccount = 0;
    // The documents all live results hold, each version once.
    std::size_t resultBytes = 0;
    // Results an account holds before the service-wide bound applies to it: its first targets find
    // room however full the service is.
    std::size_t resultReservePerAccount = 0;
    std::size_t shapesPerAccountCollection = 0;
};

// What one target (or all the targets of a socket, an address, an account) holds.
struct ListenUse {
    std::size_t queryBytes = 0;   // query text: its JSON, or a document target's path
    std::size_t resultBytes = 0;  // the stored size of its result's documents
};

// What the targets of one address or one account hold together.
struct ListenShare {
    ListenUse use;
    std::size_t targets = 0;  // the entry goes with the last
};

// Whom a target is counted against besides its socket: the peer's address, and the account that
// added it (empty when signed out). Made by ListenBudget::hold, given back with release, so a
// change of a target's result reaches its shares without a look-up.
struct ListenHolder {
    std::string address;
    std::string account;
    ListenShare* addressShare = nullptr;
    ListenShare* accountShare = nullptr;  // none when signed out
};

// Shared by the sockets of one service, on the I/O thread.
class ListenBudget {
public:
    explicit ListenBudget(ListenLimits limits) : limits(limits) {}
    const ListenLimits limits;

    // The holder of one more target of `address` and `account`; released when the target ends.
    ListenHolder hold(const std::string& address, const std::string& account);
    void release(const ListenHolder& holder);

    // Counts `more` against the socket's use, the holder's address and account and the service;
    // or refuses it with "resource-exhausted" naming the bound it would pass, counting nothing.
    // `documentsHeld`: what all live results hold now, when the service's bound on it applies; it
    // does not to results within the account's reserve.
    void take(ListenUse& socket, const ListenHolder& holder, const ListenUse& more,
              std::optional<std::size_t> documentsHeld = std::nullopt);
    void giveBack(ListenUse& socket, const ListenHolder& holder, const ListenUse& less);

    // One more target of `shape` on `collection` for the holder's account (its address when
    // signed out); a shape new to them past the bound is refused with "resource-exhausted".
    void takeShape(const ListenHolder& holder, const std::string& collection, const std::string& shape);
    void giveBackShape(const ListenHolder& holder, const std::string& collection, const std::string& shape);

    // What every listen target holds together (results counted per target).
    const ListenUse& used() const { return used_; }
    // What the targets of one account hold together; nothing when it holds none.
    ListenUse usedBy(const std::string& account) const;

private:
    using ShapeOwner = std::pair<std::string, std::string>;  // account (or address), collection
    static ShapeOwner shapeOwnerOf(const ListenHolder& holder, const std::string& collection);
    bool withinReserve(const ListenHolder& holder, const ListenUse& more) const;

    ListenUse used_;
    std::map<std::string, ListenShare> byAddress_;                     // addresses holding targets
    std::map<std::string, ListenShare> byAccount_;                     // accounts holding targets
    std::map<ShapeOwner, std::map<std::string, std::size_t>> shapes_;  // targets per shape
};

}  // namespace velmorant::server
