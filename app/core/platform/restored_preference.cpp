#include "core/platform/restored_preference.h"

#include "core/utils/guarded.h"

#include <QCoroTimer>
#include <chrono>

namespace velmorant {
namespace {

Task<> readBack(std::shared_ptr<PreferenceStore> store, QString key, std::function<bool()> alive,
                std::shared_ptr<bool> chosen, std::function<void(std::optional<QString>)> apply) {
    // The owner's first state is made after `restore` returns (a notifier's build). A store that
    // answers at once would land inside that build and be overwritten by it: read on the next turn.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive() || *chosen) co_return;
    std::optional<QString> value = co_await store->getString(key);
    if (!alive() || *chosen) co_return;
    apply(std::move(value));
}

}  // namespace

RestoredPreference::RestoredPreference(std::shared_ptr<PreferenceStore> store, QString key)
    : store_(std::move(store)), key_(std::move(key)) {}

void RestoredPreference::restore(std::function<bool()> alive, std::function<void(std::optional<QString>)> apply) {
    spawn(readBack(store_, key_, std::move(alive), chosen_, std::move(apply)));
}

Task<> RestoredPreference::choose(std::optional<QString> value) {
    *chosen_ = true;
    // The store is held by this frame, so the write completes even if the owner goes meanwhile.
    const std::shared_ptr<PreferenceStore> store = store_;
    if (value) {
        co_await store->setString(key_, *value);
    } else {
        co_await store->remove(key_);
    }
}

}  // namespace velmorant
