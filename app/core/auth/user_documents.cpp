/*
 * Backs UserDocuments with the document store. `watch` streams a user's document, and each merge
 * call writes one field plus a server update time, keeping the rest. The provider builds the
 * store-backed instance from the store client. `persistChosenRole` maps the boolean choice to the
 * stored role word and writes it through whichever UserDocuments it is given.
 */
#include "core/auth/user_documents.h"

#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/store_streams.h"
#include "core/state/providers.h"

#include "core/utils/stored_words.h"
#include "velmorant/cloud/cloud_failure.h"

#include <velmorant/records/user.h>

namespace velmorant {
namespace {

// The user documents as the document store holds them.
class StoreUserDocuments final : public UserDocuments {
public:
    explicit StoreUserDocuments(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

    Stream<std::optional<QVariantMap>> watch(const QString& uid) override {
        // Each call opens a new stream on that uid's document reference.
        return documentData(FirestoreRefs::userRef(*store_, uid));
    }

    // The arguments are taken by value so they outlive the caller's across the coroutine's
    // suspension.
    Task<> mergeRole(QString uid, QString role) override {
        QVariantMap fields;
        fields.insert(QStringLiteral("role"), role);
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        // The second argument asks for a merge, so fields not named here stay untouched.
        co_await FirestoreRefs::userRef(*store_, uid).set(std::move(fields), true);
    }

    Task<> mergeLocale(QString uid, QString language) override {
        QVariantMap fields;
        fields.insert(QStringLiteral("locale"), language);
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        // "updatedAt" is filled in by the server, not from the local clock.
        co_await FirestoreRefs::userRef(*store_, uid).set(std::move(fields), true);
    }

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace

const Provider<std::shared_ptr<UserDocuments>> userDocumentsProvider([](Ref& ref) -> std::shared_ptr<UserDocuments> {
    // Watching the store client means a new client rebuilds the documents object.
    return std::make_shared<StoreUserDocuments>(ref.watch(firestoreProvider));
});

Task<> persistChosenRole(std::shared_ptr<UserDocuments> documents, bool isStaff, QString uid) {
    // A null documents object fails with the same store "unavailable" failure the user-document
    // stream gives.
    if (!documents)
        throw cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("unavailable"),
                                  QStringLiteral("This build has no store client."));
    // Only two outcomes: true is staff, false is owner.
    const records::UserRole role = isStaff ? records::UserRole::staff : records::UserRole::owner;
    co_await documents->mergeRole(std::move(uid), storedWordText(records::word(role)));
}

}  // namespace velmorant
