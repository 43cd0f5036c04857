#pragma once
// The authentication client: e-mail/password accounts of the cloud service, the signed-in user,
// and its ID tokens. Published by the host under the plugin name "authentication" as a
// std::shared_ptr<AuthClient>. Failures are CloudFailure with origin authentication.
//
// The sign-in state and the ID token are streams: a listener added with onAuthStateChanged or
// onIdTokenChanged first gets the restored state (once the stored sign-in has been tried), then
// every change. The token stream also fires on every refresh, forced or before expiry.

#include "velmorant/cloud/auth_types.h"
#include "velmorant/cloud/cloud_core.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmorant::cloud {

class AuthClient final : public QObject {
    Q_OBJECT
public:
    // `sessionFolder`: where the sign-in is kept between runs (the per-user application folder).
    // `refreshMargin`: how long before expiry the ID token is renewed.
    AuthClient(std::shared_ptr<CloudCore> core, QString sessionFolder,
               std::chrono::seconds refreshMargin = std::chrono::minutes(5), QObject* parent = nullptr);
    ~AuthClient() override;

    std::optional<AuthUser> currentUser() const { return user_; }
    // Where the sign-in is kept; the store client keeps its local file there too.
    QString sessionFolder() const { return sessionFolder_; }
    // True once the stored sign-in has been tried (the streams have their first value).
    bool isRestored() const { return restored_; }

    using UserListener = std::function<void(const std::optional<AuthUser>&)>;
    // Calls `listener` with the restored state, then on every sign-in and sign-out, while `context` lives.
    QMetaObject::Connection onAuthStateChanged(QObject* context, UserListener listener);
    // The same, and on every new ID token.
    QMetaObject::Connection onIdTokenChanged(QObject* context, UserListener listener);

    // The current token, renewed first when forced, missing or close to expiry.
    // "no-current-user" when nobody is signed in.
    QCoro::Task<IdTokenResult> getIdTokenResult(bool forceRefresh = false);

    // Each leaves the new user signed in.
    QCoro::Task<AuthUser> createUserWithEmailAndPassword(QString email, QString password);
    QCoro::Task<AuthUser> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<> sendPasswordResetEmail(QString email);
    // Empty removes the name. "no-current-user" when nobody is signed in.
    QCoro::Task<AuthUser> updateDisplayName(QString displayName);
    // Ends the session here at once; the server is asked to revoke the refresh token when it can be reached.
    void signOut();

signals:
    void authStateChanged();
    void idTokenChanged();

private:
    struct Tokens {
        QString idToken;
        QString refreshToken;
        QDateTime renewAt;
    };

    void restore();
    QCoro::Task<> restoreStored();
    QCoro::Task<QJsonObject> post(QString route, QJsonObject body);
    QCoro::Task<> refreshNow();
    void adoptSession(const QJsonObject& reply);
    void setTokens(QString idToken, QString refreshToken, qint64 expiresInSeconds);
    void endSession();
    void save() const;
    QString sessionFile() const;
    void markRestored();
    void deliverCurrent(QObject* context, const UserListener& listener);
    QUrl routeUrl(const QString& route) const;
    void requireCore() const;

    std::shared_ptr<CloudCore> core_;
    QString sessionFolder_;
    std::chrono::seconds refreshMargin_;
    QNetworkAccessManager* network_;
    QTimer renewTimer_;
    std::optional<AuthUser> user_;
    Tokens tokens_;
    bool restored_ = false;
    bool restoring_ = false;
    // Raised whenever a session begins or ends, so the restore of a stored sign-in that a new sign-in
    // overtook leaves the new session alone.
    quint64 sessionGeneration_ = 0;
};

}  // namespace velmorant::cloud
