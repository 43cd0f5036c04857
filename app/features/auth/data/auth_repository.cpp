/*
 * Wraps the cloud auth client and the user documents for the account operations. Every operation
 * runs inside a try/catch that passes any failure to `rethrowMapped`, so callers see failures in
 * one mapped form. Google and phone sign-in fail at once with "operation-not-allowed". The
 * provider at the end builds the repository from the watched auth client, user documents and
 * platform capability flag.
 */
#include "features/auth/data/auth_repository.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/errors/map_failure.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

#include "velmorant/cloud/cloud_failure.h"

namespace velmorant {
namespace {

// An authentication failure with the "operation-not-allowed" code and a message that names the
// feature.
cloud::CloudFailure notAllowed(const QString& what) {
    return cloud::CloudFailure(cloud::FailureOrigin::authentication, QStringLiteral("operation-not-allowed"),
                               what + QStringLiteral(" is not available in this build."));
}

}  // namespace

AuthRepository::AuthRepository(std::shared_ptr<cloud::AuthClient> auth, std::shared_ptr<UserDocuments> userDocuments,
                               bool supportsGoogleSignIn)
    : auth_(std::move(auth)), userDocuments_(std::move(userDocuments)), supportsGoogleSignIn_(supportsGoogleSignIn) {}

Task<> AuthRepository::signInWithEmail(QString email, QString password) {
    // The coroutine keeps its own reference to the client, so the await does not reach the member
    // through `this`.
    const auto auth = auth_;
    try {
        co_await auth->signInWithEmailAndPassword(email.trimmed(), std::move(password));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> AuthRepository::signUpWithEmail(QString displayName, QString email, QString password) {
    const auto auth = auth_;
    try {
        co_await auth->createUserWithEmailAndPassword(email.trimmed(), std::move(password));
        const QString name = displayName.trimmed();
        // The name is set only after the account has been created. If setting it fails, the
        // account stays but the call still fails.
        if (!name.isEmpty()) co_await auth->updateDisplayName(name);
    } catch (...) {
        rethrowMapped();
    }
}

Task<> AuthRepository::sendPasswordReset(QString email) {
    const auto auth = auth_;
    try {
        co_await auth->sendPasswordResetEmail(email.trimmed());
    } catch (...) {
        rethrowMapped();
    }
}

Task<> AuthRepository::signInWithGoogle() {
    try {
        // Throwing and catching here sends the failure through the same mapping as every other
        // operation.
        throw notAllowed(QStringLiteral("Google sign-in"));
    } catch (...) {
        rethrowMapped();
    }
    // The `co_return` makes this function a coroutine, like the other operations.
    co_return;
}

Task<PhoneVerification> AuthRepository::startPhoneVerification(QString, std::optional<qint64>) {
    try {
        throw notAllowed(QStringLiteral("Phone sign-in"));
    } catch (...) {
        rethrowMapped();
    }
    co_return PhoneVerification{};
}

Task<> AuthRepository::confirmPhoneCode(QString, QString) {
    try {
        throw notAllowed(QStringLiteral("Phone sign-in"));
    } catch (...) {
        rethrowMapped();
    }
    co_return;
}

Task<> AuthRepository::persistRole(bool isStaff, QString uid) {
    const auto documents = userDocuments_;
    try {
        co_await persistChosenRole(documents, isStaff, std::move(uid));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> AuthRepository::signOut() {
    // With Google sign-in on, its account client would be signed out here first, failures ignored;
    // this build has no such client.
    try {
        // The client's sign-out is called without an await.
        auth_->signOut();
    } catch (...) {
        rethrowMapped();
    }
    co_return;
}

std::optional<QString> AuthRepository::currentUid() const {
    const auto user = auth_->currentUser();
    // Empty when no user is signed in.
    return user ? std::optional(user->uid) : std::nullopt;
}

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider([](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(firebaseAuthProvider), ref.watch(userDocumentsProvider),
                                            ref.watch(platformCapabilitiesProvider).supportsGoogleSignIn);
});

}  // namespace velmorant
