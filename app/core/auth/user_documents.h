#pragma once
// The user documents ("users", id = uid) as the session and the role choice need them, served by
// the document store. Tests give their own.

#include "core/state/provider.h"
#include "core/state/stream.h"
#include "core/utils/task.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace velmorant {

class UserDocuments {
public:
    virtual ~UserDocuments() = default;
    // The document's data on every change; none while it does not exist.
    virtual Stream<std::optional<QVariantMap>> watch(const QString& uid) = 0;
    // Merges "role" = `role` and "updatedAt" = the server timestamp; every other field stays.
    virtual Task<> mergeRole(QString uid, QString role) = 0;
    // Merges "locale" = `language` (a canonical language code: "pt") and "updatedAt" = the server
    // timestamp. Completes when the service has stored it; offline it waits in the store's queue.
    virtual Task<> mergeLocale(QString uid, QString language) = 0;
};

extern const Provider<std::shared_ptr<UserDocuments>> userDocumentsProvider;

// The user's role choice into their document: "staff" or "owner". Completes when the write is stored.
Task<> persistChosenRole(std::shared_ptr<UserDocuments> documents, bool isStaff, QString uid);

}  // namespace velmorant
