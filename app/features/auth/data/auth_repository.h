#pragma once
// Accounts: e-mail sign-in, sign-up and reset, the role choice in the user document, sign-out.
// Every operation raises only AppException (mapFailure of whatever failed).

#include "core/auth/user_documents.h"
#include "core/state/provider.h"
#include "core/utils/task.h"
#include "features/auth/domain/phone_verification.h"

#include "velmorant/cloud/auth_client.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

class AuthRepository {
public:
    AuthRepository(std::shared_ptr<cloud::AuthClient> auth, std::shared_ptr<UserDocuments> userDocuments,
                   bool supportsGoogleSignIn);

    // The e-mail is trimmed; the password is taken as typed.
    Task<> signInWithEmail(QString email, QString password);
    // Then, when the trimmed name is not empty, it becomes the new user's display name.
    Task<> signUpWithEmail(QString displayName, QString email, QString password);
    Task<> sendPasswordReset(QString email);
    // No Google account client in this build: "operation-not-allowed".
    Task<> signInWithGoogle();
    // No phone sign-in in this build: "operation-not-allowed".
    Task<PhoneVerification> startPhoneVerification(QString phoneNumber, std::optional<qint64> resendToken);
    Task<> confirmPhoneCode(QString code, QString verificationId);
    Task<> persistRole(bool isStaff, QString uid);
    // Google's sign-out first where that is on (its failure ignored), then the account's.
    Task<> signOut();

    // The uid of the user signed in right now (read straight from the client, not the session).
    std::optional<QString> currentUid() const;

private:
    std::shared_ptr<cloud::AuthClient> auth_;
    std::shared_ptr<UserDocuments> userDocuments_;
    bool supportsGoogleSignIn_;
};

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

}  // namespace velmorant
