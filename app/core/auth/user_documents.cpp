#include "core/auth/user_documents.h"

#include "velmorant/cloud/cloud_failure.h"

namespace velmorant {

// STORE CLIENT: serve this from the store client (FirestoreRefs.userRef) once it exists.
const Provider<std::shared_ptr<UserDocuments>> userDocumentsProvider([](Ref&) {
    return std::shared_ptr<UserDocuments>();
});

Task<> persistChosenRole(std::shared_ptr<UserDocuments> documents, bool isStaff, QString uid) {
    if (!documents)
        throw cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("unavailable"),
                                  QStringLiteral("This build has no store client."));
    co_await documents->mergeRole(std::move(uid), isStaff ? QStringLiteral("staff") : QStringLiteral("owner"));
}

}  // namespace velmorant
