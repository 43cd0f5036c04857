/*
 * Keeps one email-and-password sign-in for the cloud service. It calls the service's JSON account
 * routes, holds the user with its ID and refresh tokens, stores the user and refresh token in a
 * session file, and renews the ID token on a single-shot timer before it expires. Once the core is
 * initialised, restore reads that file and renews the token; only when that ends do the two
 * streams get their first value, from markRestored for listeners added earlier and from
 * deliverCurrent for later ones. A generation counter, raised by each new or ended session, lets
 * coroutines resuming after an await drop results for a replaced session. Every request goes
 * through post, which turns service errors into CloudFailure with origin authentication.
 */
#include "velmorant/cloud/auth_client.h"

#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/tls_diagnostics.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

namespace velmorant::cloud {
namespace {

constexpr int kAuthRequestTimeoutMs = 30000;
// Wait before the next renewal when a timed renewal failed or the service could not be reached
// while restoring at start.
constexpr int kRetryAfterFailedRenewalMs = 60000;

CloudFailure authFailure(const QString& code, const QString& message = {}) {
    return CloudFailure(FailureOrigin::authentication, code, message);
}

// "EMAIL_ALREADY_IN_USE" -> "email-already-in-use".
QString codeFromMessage(const QString& message) {
    return message.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Refusals that mean the stored sign-in is over.
bool endsTheSession(const QString& code) {
    // Any other refusal, a network failure included, leaves the session and its file as they are;
    // refreshNow ends the session only for these three codes.
    return code == QLatin1String("user-token-expired") || code == QLatin1String("user-disabled") ||
           code == QLatin1String("user-not-found");
}

// Reads a sign-up or sign-in answer; a missing field becomes an empty string.
AuthUser userFrom(const QJsonObject& reply) {
    return {reply.value("localId").toString(), reply.value("email").toString(), reply.value("displayName").toString()};
}

// Reads the claims of an ID token: the middle one of exactly three dot-separated parts, decoded as
// unpadded base64url JSON. Any other shape, or a part that is not a JSON object, gives an empty
// map.
QVariantMap payloadOf(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding |
                                                                                   QByteArray::OmitTrailingEquals))
        .object()
        .toVariantMap();
}

}  // namespace

// The network manager is a child of this client; the destructor detaches it rather than letting it
// die with the client.
AuthClient::AuthClient(std::shared_ptr<CloudCore> core, QString sessionFolder, std::chrono::seconds refreshMargin,
                       QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      sessionFolder_(std::move(sessionFolder)),
      refreshMargin_(refreshMargin),
      network_(new QNetworkAccessManager(this)) {
    reportTlsFailures(network_);
    renewTimer_.setSingleShot(true);
    connect(&renewTimer_, &QTimer::timeout, this, [this] {
        // Renewal before expiry; a failure tries again later and never reaches the user here.
        [](QPointer<AuthClient> self) -> QCoro::Task<> {
            try {
                co_await self->refreshNow();
            } catch (const std::exception&) {
                // Only a user still signed in is retried: a session-ending refusal runs endSession
                // inside refreshNow, which clears user_, so the timer is not restarted for it.
                if (self && self->user_) self->renewTimer_.start(kRetryAfterFailedRenewalMs);
            }
        }(this);
    });
    // Restoring needs the core for the service key and routeUrl. If the core is not ready, restore
    // waits for initialized, and the guard in restore stops a second start.
    if (core_->isInitialized())
        restore();
    else
        connect(core_.get(), &CloudCore::initialized, this, &AuthClient::restore);
}

AuthClient::~AuthClient() {
    // Requests in flight end now, and their network manager lives until the event loop has told
    // the coroutines awaiting them (here and in the other clients), which then finish rather than
    // wait forever. The session stays as stored.
    renewTimer_.stop();
    network_->setParent(nullptr);
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
    network_->deleteLater();
}

QString AuthClient::sessionFile() const { return sessionFolder_ + QStringLiteral("/cloud-session.json"); }

void AuthClient::requireCore() const {
    if (!core_->isInitialized())
        throw CloudFailure(FailureOrigin::core, QStringLiteral("no-app"),
                           QStringLiteral("The cloud core is not initialised."));
}

QUrl AuthClient::routeUrl(const QString& route) const {
    QUrl url = core_->serviceUrl();
    url.setPath(url.path() + route);
    return url;
}

void AuthClient::deliverCurrent(QObject* context, const UserListener& listener) {
    // On the next turn, as a stream's first value; by then this client may be gone.
    QMetaObject::invokeMethod(
        context,
        [self = QPointer<AuthClient>(this), listener] {
            // The user is read when the queued call runs, not when it was queued, so a sign-in or
            // sign-out in between is what the listener gets.
            if (self) listener(self->user_);
        },
        Qt::QueuedConnection);
}

// A listener added before restore has finished gets nothing now; its first value comes from the
// emit in markRestored. Added afterwards, it gets the current user once from deliverCurrent, then
// on each authStateChanged, which fires on sign-in, sign-up and session end but not on token
// renewal.
QMetaObject::Connection AuthClient::onAuthStateChanged(QObject* context, UserListener listener) {
    if (restored_) deliverCurrent(context, listener);
    return connect(this, &AuthClient::authStateChanged, context, [this, listener] { listener(user_); });
}

// Like onAuthStateChanged, but once restored idTokenChanged also fires after each renewal, so this
// stream gets the same user again with every new token.
QMetaObject::Connection AuthClient::onIdTokenChanged(QObject* context, UserListener listener) {
    if (restored_) deliverCurrent(context, listener);
    return connect(this, &AuthClient::idTokenChanged, context, [this, listener] { listener(user_); });
}

void AuthClient::restore() {
    // restored_ makes this a no-op once finished and restoring_ while a run is in flight, so the
    // initialized signal and a direct call cannot both start one.
    if (restored_ || restoring_) return;
    restoring_ = true;
    [](QPointer<AuthClient> self) -> QCoro::Task<> {
        try {
            co_await self->restoreStored();
        } catch (const std::exception&) {
            // Whatever failed, the streams still get their first value.
        }
        // markRestored runs however restoreStored ended, but only if this client still exists
        // after the await.
        if (self) self->markRestored();
    }(this);
}

QCoro::Task<> AuthClient::restoreStored() {
    QPointer<AuthClient> self(this);
    QFile file(sessionFile());
    // A missing or unreadable file leaves nobody signed in.
    if (!file.open(QIODevice::ReadOnly)) co_return;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // A file for another service key, or one without a refresh token, cannot be renewed here, so
    // it is deleted.
    if (stored.value("service").toString() != core_->serviceKey() ||
        stored.value("refreshToken").toString().isEmpty()) {
        QFile::remove(sessionFile());
        co_return;
    }
    // The stored user is adopted at once with an empty ID token, so refreshNow must fetch one; the
    // expiry stays invalid until setTokens sets it.
    user_ = AuthUser{stored.value("uid").toString(), stored.value("email").toString(),
                     stored.value("displayName").toString()};
    tokens_ = {QString(), stored.value("refreshToken").toString(), QDateTime()};
    // A sign-in, sign-up or sign-out during the awaits below raises the generation, and this run
    // then stops instead of overwriting that session.
    const quint64 generation = sessionGeneration_;
    try {
        co_await refreshNow();
        if (!self || sessionGeneration_ != generation) co_return;
        const QJsonObject lookup{{"idToken", tokens_.idToken}};
        const QJsonObject found = co_await post(QStringLiteral("/v1/accounts:lookup"), lookup);
        if (!self || sessionGeneration_ != generation || !user_) co_return;
        // The lookup's answer replaces the stored email and display name. An answer with no users
        // gives an empty object, so those fields become empty strings.
        const QJsonObject account = found.value("users").toArray().at(0).toObject();
        user_ = AuthUser{account.value("localId").toString(), account.value("email").toString(),
                         account.value("displayName").toString()};
        save();
    } catch (const CloudFailure& failure) {
        // Offline at start: the stored user stays signed in and the token is renewed when the service answers.
        if (!self || sessionGeneration_ != generation) co_return;
        // A refusal that refreshNow already treated as ending the session raised the generation,
        // so that case returned above. Any other failure, the lookup's included, ends the session
        // here and deletes the file.
        if (failure.code() == QLatin1String("network-request-failed") && user_)
            renewTimer_.start(kRetryAfterFailedRenewalMs);
        else if (user_)
            endSession();
    }
}

// Only here do the streams get their first value, and they get it even when nobody is signed in;
// until then endSession and refreshNow stay silent.
void AuthClient::markRestored() {
    restoring_ = false;
    restored_ = true;
    emit authStateChanged();
    emit idTokenChanged();
}

QCoro::Task<QJsonObject> AuthClient::post(QString route, QJsonObject body) {
    requireCore();
    QNetworkRequest request(routeUrl(route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(kAuthRequestTimeoutMs);
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The reply is awaited even when it fails, and its deletion is deferred so its status and body
    // can still be read below.
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means no answer arrived, for example after an abort or the transfer timeout.
    // This network-request-failed code is the one restoreStored treats as offline.
    if (!status.isValid()) throw authFailure(QStringLiteral("network-request-failed"), reply->errorString());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonObject error = answer.value("error").toObject();
    // An error object takes precedence over the status: its message becomes the code, so
    // USER_DISABLED gives user-disabled, one of the codes that end the session. An empty message
    // gives internal-error.
    if (!error.isEmpty()) {
        const QString message = error.value("message").toString();
        throw authFailure(message.isEmpty() ? QStringLiteral("internal-error") : codeFromMessage(message), message);
    }
    const int code = status.toInt();
    // Only a non-2xx answer without an error object reaches this; a 2xx body that is not a JSON
    // object passes on as an empty object.
    if (code < 200 || code > 299)
        throw authFailure(QStringLiteral("internal-error"), QStringLiteral("The service answered %1.").arg(code));
    co_return answer;
}

void AuthClient::setTokens(QString idToken, QString refreshToken, qint64 expiresInSeconds) {
    // Expiry is counted on this machine's clock from the lifetime the service gives, so a skewed
    // clock does not make a fresh token look expired.
    tokens_ = {std::move(idToken), std::move(refreshToken),
               QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds - refreshMargin_.count())};
    // renewAt is the expiry minus the margin: a lifetime of 3600 s with a 300 s margin renews 3300
    // s from now. A margin at or beyond the lifetime gives a past time, so the timer fires at
    // once. The cap at the int maximum keeps QTimer's millisecond argument in range.
    const qint64 untilRenewal = qMax<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(tokens_.renewAt));
    renewTimer_.start(static_cast<int>(qMin<qint64>(untilRenewal, std::numeric_limits<int>::max())));
}

void AuthClient::adoptSession(const QJsonObject& reply) {
    // Raising the generation first makes a restore still awaiting drop its results for this newer
    // session.
    ++sessionGeneration_;
    user_ = userFrom(reply);
    // expiresIn arrives as a string of seconds; a missing or non-string value reads as 0.
    setTokens(reply.value("idToken").toString(), reply.value("refreshToken").toString(),
              reply.value("expiresIn").toString().toLongLong());
    save();
    // Unlike endSession, both streams fire here even before restore has finished.
    emit authStateChanged();
    emit idTokenChanged();
}

QCoro::Task<> AuthClient::refreshNow() {
    QPointer<AuthClient> self(this);
    // Captured before the await, so that afterwards the code can tell whether the same session is
    // still current.
    const QString refreshToken = tokens_.refreshToken;
    const QString uid = user_ ? user_->uid : QString();
    QJsonObject reply;
    try {
        const QJsonObject grant{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}};
        reply = co_await post(QStringLiteral("/v1/token"), grant);
    } catch (const CloudFailure& failure) {
        // The session is over only when the service says so, and only if it is still the same one.
        if (self && endsTheSession(failure.code()) && tokens_.refreshToken == refreshToken) endSession();
        // The failure is rethrown in every case, so getIdTokenResult and restoreStored see it.
        throw;
    }
    if (!self) throw authFailure(QStringLiteral("cancelled"));
    if (!user_ || user_->uid != uid || tokens_.refreshToken != refreshToken) co_return;  // signed out meanwhile
    // The token route's fields are snake_case (id_token, refresh_token, expires_in), unlike the
    // sign-in answers read by adoptSession.
    setTokens(reply.value("id_token").toString(), reply.value("refresh_token").toString(),
              reply.value("expires_in").toString().toLongLong());
    save();
    // While the stored sign-in is being restored, the streams keep their first value for the end of it.
    if (restored_) emit idTokenChanged();
}

QCoro::Task<IdTokenResult> AuthClient::getIdTokenResult(bool forceRefresh) {
    QPointer<AuthClient> self(this);
    if (!user_) throw authFailure(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in."));
    // Renews when asked, when no ID token is held yet (as just after restoring from the file), or
    // once renewAt has passed, which falls the margin before the real expiry.
    if (forceRefresh || tokens_.idToken.isEmpty() || QDateTime::currentDateTimeUtc() >= tokens_.renewAt) {
        co_await refreshNow();
        if (!self) throw authFailure(QStringLiteral("cancelled"));
    }
    // A sign-out during the renewal makes refreshNow return without a token instead of throwing,
    // so the user is checked again.
    if (!user_) throw authFailure(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in."));
    IdTokenResult result;
    result.token = tokens_.idToken;
    result.claims = payloadOf(result.token);
    // iat and exp are seconds since the epoch; a missing claim reads as 0 and so gives the epoch
    // itself.
    result.issuedAt = QDateTime::fromSecsSinceEpoch(result.claims.value("iat").toLongLong(), Qt::UTC);
    result.expirationTime = QDateTime::fromSecsSinceEpoch(result.claims.value("exp").toLongLong(), Qt::UTC);
    co_return result;
}

QCoro::Task<AuthUser> AuthClient::createUserWithEmailAndPassword(QString email, QString password) {
    QPointer<AuthClient> self(this);
    const QJsonObject request{{"email", email}, {"password", password}};
    // A refusal throws from post before adoptSession runs, so whoever was signed in stays signed
    // in.
    const QJsonObject reply = co_await post(QStringLiteral("/v1/accounts:signUp"), request);
    if (!self) throw authFailure(QStringLiteral("cancelled"));
    adoptSession(reply);
    AuthUser signedIn = *user_;  // co_return moves from what it is given
    co_return signedIn;
}

QCoro::Task<AuthUser> AuthClient::signInWithEmailAndPassword(QString email, QString password) {
    QPointer<AuthClient> self(this);
    const QJsonObject request{{"email", email}, {"password", password}};
    // As with sign-up, a refused sign-in throws here and leaves the current session untouched.
    const QJsonObject reply = co_await post(QStringLiteral("/v1/accounts:signInWithPassword"), request);
    if (!self) throw authFailure(QStringLiteral("cancelled"));
    adoptSession(reply);
    AuthUser signedIn = *user_;  // co_return moves from what it is given
    co_return signedIn;
}

// Works with nobody signed in; the service's answer is discarded.
QCoro::Task<> AuthClient::sendPasswordResetEmail(QString email) {
    const QJsonObject request{{"requestType", "PASSWORD_RESET"}, {"email", email}};
    co_await post(QStringLiteral("/v1/accounts:sendOobCode"), request);
}

QCoro::Task<AuthUser> AuthClient::updateDisplayName(QString displayName) {
    QPointer<AuthClient> self(this);
    const IdTokenResult token = co_await getIdTokenResult(false);
    if (!self) throw authFailure(QStringLiteral("cancelled"));
    // The uid from the token's sub claim lets the check below detect that a different user, or
    // nobody, is signed in once the update returns.
    const QString uid = token.claims.value("sub").toString();
    const QJsonObject request{
        {"idToken", token.token},
        {"displayName", displayName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(displayName)}};
    const QJsonObject reply = co_await post(QStringLiteral("/v1/accounts:update"), request);
    if (!self) throw authFailure(QStringLiteral("cancelled"));
    if (!user_ || user_->uid != uid)
        throw authFailure(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in."));
    // The name is taken from the service's answer, not from the argument; an answer without one
    // leaves an empty name.
    user_->displayName = reply.value("displayName").toString();
    save();
    AuthUser signedIn = *user_;  // co_return moves from what it is given
    co_return signedIn;
}

void AuthClient::signOut() {
    // Read before endSession, which clears the tokens.
    const QString refreshToken = tokens_.refreshToken;
    if (user_) endSession();
    // Without a refresh token there is nothing to send, and routeUrl needs an initialised core.
    if (refreshToken.isEmpty() || !core_->isInitialized()) return;
    // Best effort: a service out of reach keeps the token until it expires by revocation elsewhere.
    QNetworkRequest request(routeUrl(QStringLiteral("/v1/accounts:signOut")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(kAuthRequestTimeoutMs);
    QNetworkReply* reply = network_->post(request, QJsonDocument(QJsonObject{{"refreshToken", refreshToken}}).toJson());
    // The request is neither awaited nor sent through post, so its outcome is ignored; the reply
    // deletes itself when it finishes.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Ends the session for the rest of the code: raising the generation makes pending restores drop
// their results, and the stopped timer no longer renews.
void AuthClient::endSession() {
    ++sessionGeneration_;
    renewTimer_.stop();
    user_.reset();
    tokens_ = {};
    QFile::remove(sessionFile());
    // Before restore has finished the streams stay silent, because markRestored will announce the
    // outcome.
    if (!restored_) return;
    emit authStateChanged();
    emit idTokenChanged();
}

void AuthClient::save() const {
    if (!user_) return;
    // The folder may not exist yet at the first sign-in.
    QDir().mkpath(sessionFolder_);
    QSaveFile file(sessionFile());
    // QSaveFile writes to a temporary file and replaces the old one only at commit, so if opening
    // fails the previous file stays and the session is kept in memory only.
    if (!file.open(QIODevice::WriteOnly)) return;
    // The refresh token is a secret: the file is the user's alone from its first byte.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QJsonObject stored{{"service", core_->serviceKey()},
                             {"uid", user_->uid},
                             {"email", user_->email},
                             {"displayName", user_->displayName},
                             {"refreshToken", tokens_.refreshToken}};
    file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    file.commit();
}

}  // namespace velmorant::cloud
