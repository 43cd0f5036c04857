#pragma once
#include "core/platform/preference_store.h"
#include "core/utils/task.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

// A user's choice kept under one key of the preference store: read back once at start without
// waiting, and written on every choice. A choice made before the stored value has arrived wins:
// the value read back is then dropped, so what is shown and what is stored never disagree.
class RestoredPreference {
public:
    RestoredPreference(std::shared_ptr<PreferenceStore> store, QString key);

    // Starts reading the stored value on the next event-loop turn; `apply` receives it later (none
    // when the key is absent) unless a choice came first or `alive` says the owner is gone by then.
    // Failures reach the uncaught-error handler.
    void restore(std::function<bool()> alive, std::function<void(std::optional<QString>)> apply);

    // Records a choice and writes it (none removes the key); completes when the store has written.
    Task<> choose(std::optional<QString> value);

    const QString& key() const { return key_; }

private:
    std::shared_ptr<PreferenceStore> store_;
    QString key_;
    std::shared_ptr<bool> chosen_ = std::make_shared<bool>(false);  // shared with the pending read
};

}  // namespace velmorant
