/*
 * Keeps the query text and result documents of listen targets within bounds counted per socket,
 * per account, per address and for the whole service, and caps the distinct query shapes one
 * account, or one signed-out address, files under one collection. hold joins a target to its
 * address and account entries and hands back pointers to them. take checks every bound before it
 * counts anything, then adds to the socket, the service, the address and the account. giveBack and
 * release undo those steps, and an entry is erased with its last target, so a holder's pointers
 * are valid only between hold and release. Shapes are counted per target, so a shape already held
 * never counts twice against the bound.
 */
#include "documents/listen_budget.h"

#include <velmorant/store/store_error.h>

#include <vector>

namespace velmorant::server {
namespace {

// One place a target's use is counted, and its bounds.
struct Scope {
    // Joined with the bound and " bytes of queries." or " bytes of query results." to make the
    // refusal, as in "A listen socket holds at most 4096 bytes of queries."
    const char* holds;  // the start of the refusal: "A listen socket holds at most"
    ListenUse use;
    std::size_t queryBytes;
    std::size_t resultBytes;
};

// Never returns, so nothing after a refusal in take or takeShape runs and nothing is counted.
[[noreturn]] void refuse(const std::string& sentence) { store::fail(store::ErrorCode::resourceExhausted, sentence); }

void check(const Scope& scope, const ListenUse& more) {
    // Only growth is checked: a zero part passes even when the scope is already past its bound.
    // Example: use 90, bound 100, more 15 gives 105 > 100 and is refused.
    if (more.queryBytes > 0 && scope.use.queryBytes + more.queryBytes > scope.queryBytes)
        refuse(std::string(scope.holds) + " " + std::to_string(scope.queryBytes) + " bytes of queries.");
    if (more.resultBytes > 0 && scope.use.resultBytes + more.resultBytes > scope.resultBytes)
        refuse(std::string(scope.holds) + " " + std::to_string(scope.resultBytes) + " bytes of query results.");
}

void add(ListenUse& use, const ListenUse& more) {
    use.queryBytes += more.queryBytes;
    use.resultBytes += more.resultBytes;
}

void subtract(ListenUse& use, const ListenUse& less) {
    use.queryBytes -= less.queryBytes;
    use.resultBytes -= less.resultBytes;
}

// operator[] makes the entry with zero targets on its first join; the pointer stays valid while
// other entries come and go, until leave erases this one.
ListenShare* join(std::map<std::string, ListenShare>& shares, const std::string& key) {
    ListenShare& share = shares[key];
    ++share.targets;
    return &share;
}

// Drops an entry with its last target, so the maps follow the addresses and accounts listening now.
void leave(std::map<std::string, ListenShare>& shares, const std::string& key) {
    const auto found = shares.find(key);
    // A key not found is ignored; the count falls only when the entry exists.
    if (found != shares.end() && --found->second.targets == 0) shares.erase(found);
}

}  // namespace

ListenHolder ListenBudget::hold(const std::string& address, const std::string& account) {
    // An empty account means signed out: no account entry is joined and accountShare stays null.
    return {address, account, join(byAddress_, address), account.empty() ? nullptr : join(byAccount_, account)};
}

void ListenBudget::release(const ListenHolder& holder) {
    leave(byAddress_, holder.address);
    if (holder.accountShare) leave(byAccount_, holder.account);
}

void ListenBudget::take(ListenUse& socket, const ListenHolder& holder, const ListenUse& more,
                        std::optional<std::size_t> documentsHeld) {
    // Each scope copies the use it is checked against. A signed-out holder is checked against
    // empty account use, so one such addition must still fit the per-account bound on its own.
    const Scope scopes[] = {
        {"A listen socket holds at most", socket, limits.queryBytesPerSocket, limits.resultBytesPerSocket},
        {"The listen sockets of one account hold at most", holder.accountShare ? holder.accountShare->use : ListenUse{},
         limits.queryBytesPerAccount, limits.resultBytesPerAccount},
        {"The listen sockets of one address hold at most", holder.addressShare->use, limits.queryBytesPerAddress,
         limits.resultBytesPerAddress},
    };
    // Every bound is checked before any add below, so a refusal leaves all counts as they were.
    for (const auto& scope : scopes) check(scope, more);
    if (more.queryBytes > 0 && used_.queryBytes + more.queryBytes > limits.queryBytes)
        refuse("The service holds as many listen queries as it can; try again later.");
    // The service bound on results uses the caller's documentsHeld, not used_, and only when it is
    // passed. An account within its reserve passes even when the service is full.
    if (more.resultBytes > 0 && documentsHeld && *documentsHeld > limits.resultBytes && !withinReserve(holder, more))
        refuse("The service holds as many listen query results as it can; try again later.");
    add(socket, more);
    add(used_, more);
    add(holder.addressShare->use, more);
    if (holder.accountShare) add(holder.accountShare->use, more);
}

bool ListenBudget::withinReserve(const ListenHolder& holder, const ListenUse& more) const {
    if (!holder.accountShare) return false;  // signed out: no reserve
    const std::size_t held = holder.accountShare->use.resultBytes;
    // held is compared first so the subtraction cannot wrap. Example: reserve 1000, held 700: more
    // 300 fits, more 301 does not.
    return held <= limits.resultReservePerAccount && more.resultBytes <= limits.resultReservePerAccount - held;
}

ListenUse ListenBudget::usedBy(const std::string& account) const {
    const auto found = byAccount_.find(account);
    return found == byAccount_.end() ? ListenUse{} : found->second.use;
}

void ListenBudget::giveBack(ListenUse& socket, const ListenHolder& holder, const ListenUse& less) {
    // Nothing is checked here: a caller gives back at most what it took, or the unsigned counts
    // would wrap.
    subtract(socket, less);
    subtract(used_, less);
    subtract(holder.addressShare->use, less);
    if (holder.accountShare) subtract(holder.accountShare->use, less);
}

// The "address " and "account " prefixes keep an address and an account with the same text from
// sharing shapes.
ListenBudget::ShapeOwner ListenBudget::shapeOwnerOf(const ListenHolder& holder, const std::string& collection) {
    // Signed-out targets share their address's shapes: the address is all that tells them apart.
    return {holder.account.empty() ? "address " + holder.address : "account " + holder.account, collection};
}

void ListenBudget::takeShape(const ListenHolder& holder, const std::string& collection, const std::string& shape) {
    const ShapeOwner owner = shapeOwnerOf(holder, collection);
    const auto held = shapes_.find(owner);
    const bool known = held != shapes_.end() && held->second.contains(shape);
    // A shape the owner already holds is always accepted. A new one is refused once the owner
    // holds as many distinct shapes as the bound: with a bound of 3 and 3 held, a 4th is refused,
    // but any of the 3 is accepted again.
    if (!known && (held == shapes_.end() ? 0 : held->second.size()) >= limits.shapesPerAccountCollection)
        refuse("One account listens to at most " + std::to_string(limits.shapesPerAccountCollection) +
               " query shapes on one collection.");
    // Counts targets per shape; operator[] makes the owner's map on its first shape.
    ++shapes_[owner][shape];
}

void ListenBudget::giveBackShape(const ListenHolder& holder, const std::string& collection, const std::string& shape) {
    const auto owner = shapes_.find(shapeOwnerOf(holder, collection));
    if (owner == shapes_.end()) return;
    const auto found = owner->second.find(shape);
    if (found == owner->second.end()) return;
    // Erasing a shape at zero targets, and an owner with no shapes, keeps the size checked in
    // takeShape to the shapes with live targets.
    if (--found->second == 0) owner->second.erase(found);
    if (owner->second.empty()) shapes_.erase(owner);
}

}  // namespace velmorant::server
