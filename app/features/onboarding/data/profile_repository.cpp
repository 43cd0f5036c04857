/*
 * Writes the owner's profile through the store and auth clients kept by the constructor. The
 * provider at the end builds the repository from the store and auth providers it watches, so a
 * change in either makes a new repository. saveOwnerProfile finishes the user document write
 * before it touches the account's name. Any failure in either step leaves through rethrowMapped.
 */
#include "features/onboarding/data/profile_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/state/providers.h"

namespace velmorant {

ProfileRepository::ProfileRepository(std::shared_ptr<cloud::StoreClient> store, std::shared_ptr<cloud::AuthClient> auth)
    : store_(std::move(store)), auth_(std::move(auth)) {}

Task<> ProfileRepository::saveOwnerProfile(QString name, QString languageCode, QString phone, QString uid) {
    // The coroutine holds its own copies of the shared pointers, so both clients stay alive across
    // every await.
    const auto store = store_;
    const auto auth = auth_;
    try {
        const QString trimmedName = name.trimmed();
        QVariantMap fields;
        fields.insert(QStringLiteral("displayName"), trimmedName);
        fields.insert(QStringLiteral("phone"), phone.trimmed());
        fields.insert(QStringLiteral("locale"), languageCode);
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        co_await FirestoreRefs::userRef(*store, uid).set(std::move(fields), true);
        // The account gets the same trimmed text as the document; for example "  Ana " becomes
        // "Ana" in both.
        if (auth->currentUser()) co_await auth->updateDisplayName(trimmedName);
    } catch (...) {
        rethrowMapped();
    }
}

const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider([](Ref& ref) {
    return std::make_shared<ProfileRepository>(ref.watch(firestoreProvider), ref.watch(firebaseAuthProvider));
});

}  // namespace velmorant
