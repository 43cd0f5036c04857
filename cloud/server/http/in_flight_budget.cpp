/*
 * Keeps the running byte counts behind each Hold. take checks every share before adding to any of
 * them, so a refused grow leaves all counts unchanged; release and trust undo or move what a hold
 * has already counted. A per-group or per-account entry is erased once its count falls back to
 * zero, so the maps hold only keys that still have bytes in flight.
 */
#include "http/in_flight_budget.h"

namespace velmorant::server {
namespace {

// Zero for a key with nothing held, without inserting it into the map the way operator[] would.
std::size_t heldBy(const std::unordered_map<std::string, std::size_t>& shares, const std::string& key) {
    const auto found = shares.find(key);
    return found == shares.end() ? 0 : found->second;
}

void giveBack(std::unordered_map<std::string, std::size_t>& shares, const std::string& key, std::size_t bytes) {
    const auto found = shares.find(key);
    if (found == shares.end()) return;
    found->second -= bytes;
    if (found->second == 0) shares.erase(found);
}

}  // namespace

std::unique_ptr<InFlightBudget::Hold> InFlightBudget::hold(const std::string& group, const std::string& account,
                                                           bool trusted) {
    return std::make_unique<Hold>(shared_from_this(), group, account, trusted);
}

bool InFlightBudget::take(Hold& hold, std::size_t bytes) {
    // Compared as "room left", so a huge count never wraps past a share.
    const auto fits = [bytes](std::size_t held, std::size_t share) { return held <= share && bytes <= share - held; };
    if (!fits(total_, limits_.total) || !fits(heldBy(byGroup_, hold.group_), limits_.perAddressGroup)) return false;
    if (!hold.account_.empty() && !fits(heldBy(byAccount_, hold.account_), limits_.perAccount)) return false;
    if (!hold.trusted_ && !fits(anonymous_, limits_.anonymous)) return false;
    // A zero-byte take succeeds once the checks pass, but creates no map entries.
    if (bytes == 0) return true;
    total_ += bytes;
    if (!hold.trusted_) anonymous_ += bytes;
    byGroup_[hold.group_] += bytes;
    if (!hold.account_.empty()) byAccount_[hold.account_] += bytes;
    hold.held_ += bytes;
    return true;
}

void InFlightBudget::release(Hold& hold, std::size_t bytes) {
    if (bytes == 0) return;
    total_ -= bytes;
    if (!hold.trusted_) anonymous_ -= bytes;
    giveBack(byGroup_, hold.group_, bytes);
    if (!hold.account_.empty()) giveBack(byAccount_, hold.account_, bytes);
    hold.held_ -= bytes;
}

void InFlightBudget::trust(Hold& hold, bool trusted) {
    if (hold.trusted_ == trusted) return;
    // Only the anonymous count moves; the total, group and account counts are the same either way.
    if (trusted)
        anonymous_ -= hold.held_;
    else
        anonymous_ += hold.held_;
    hold.trusted_ = trusted;
}

}  // namespace velmorant::server
