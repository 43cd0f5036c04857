#pragma once
// The one way the service raises an alert: a document of "notifications" addressed to one user,
// in that user's language, unless they turned the alert's category off.

#include "backend/alert_text.h"

#include <velmorant/store/storage_engine.h>
#include <velmorant/store/duties.h>
#include <velmorant/store/write.h>
#include <velmorant/records/notification.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::server {

struct Alert {
    std::string recipientUid;
    records::NotificationCategory category;
    AlertText title;
    AlertText body;
    std::string route;         // "" writes no route
    std::string dealershipId;  // "" writes none
};

// The language an alert to `uid` is written in: the user document's "locale" when it is "es", "en"
// or "pt" (a regional form such as "pt_BR" counts by its language), else the dealership's, else "es".
std::string alertLanguage(store::DocumentReader& reader, const std::string& uid, const std::string& dealershipId);

// The alert's write (a new document with "read" false and "createdAt" the commit time), or none when
// the recipient is blank or their "notificationPrefs" holds false for its category. Goes into the
// caller's commit, so a duty's alerts commit with its done-mark and a retry never doubles them.
std::optional<store::Write> alertWrite(store::DocumentReader& reader, const Alert& alert);
// Adds the alert's write to `commit` when there is one.
void addAlert(store::CommitRequest& commit, store::DocumentReader& reader, const Alert& alert);

inline constexpr std::size_t alertsPerCommit = 400;

// A duty's alerts to many recipients (a dealership's staff, a conversation's participants), each
// with an id of its own for the duty's entry: one already written is left out, so a duty that
// needs several commits writes alertsPerCommit of them per run (asking to run again while more
// are left) and never doubles one.
void addAlertBatch(store::CommitRequest& commit, const store::DutyContext& context, const std::vector<Alert>& alerts);

}  // namespace velmorant::server
