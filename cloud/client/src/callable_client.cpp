/*
 * Calls a named cloud function as the signed-in user. It checks that the core is ready and someone
 * is signed in, gets an ID token from the auth client, and hands the request to postCallable with
 * a 70-second timeout. The result is returned as is; every other outcome becomes a CloudFailure
 * with origin functions.
 */
#include "velmorant/cloud/callable_client.h"

#include "velmorant/cloud/callable_http.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/tls_diagnostics.h"

#include <QNetworkAccessManager>

namespace velmorant::cloud {
namespace {

// Covers the call's request only; getting the ID token first is not counted in it.
constexpr std::chrono::milliseconds kCallTimeout{70'000};

CloudFailure functionsFailure(QString code, QString message, QJsonValue details = {}) {
    return CloudFailure(FailureOrigin::functions, std::move(code), std::move(message), std::move(details));
}

}  // namespace

// The network manager is held through a shared pointer, so a call in flight keeps it alive after
// this client is destroyed.
CallableClient::CallableClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth)
    : core_(std::move(core)), auth_(std::move(auth)), network_(std::make_shared<QNetworkAccessManager>()) {
    reportTlsFailures(network_.get());
}

CallableClient::~CallableClient() = default;

QCoro::Task<QJsonValue> CallableClient::call(QString name, QJsonValue data) {
    if (!core_ || !core_->isInitialized())
        throw functionsFailure(QStringLiteral("failed-precondition"),
                               QStringLiteral("The cloud core is not initialised."));
    // Checked before the token is requested, so with nobody signed in the call fails as
    // unauthenticated with origin functions instead of with the auth client's failure.
    if (!auth_ || !auth_->currentUser())
        throw functionsFailure(QStringLiteral("unauthenticated"), QStringLiteral("Nobody is signed in."));
    // Everything the call needs is copied before the first suspension: the client may go meanwhile.
    const QUrl url = core_->functionUrl(name);
    const auto network = network_;
    // A failure to get the token propagates as the auth client's CloudFailure, not as a functions
    // one.
    const IdTokenResult token = co_await auth_->getIdTokenResult(false);
    const CallableReply reply = co_await postCallable(network, url, token.token, std::move(data), kCallTimeout);
    switch (reply.outcome) {
    case CallableReply::Outcome::result: co_return reply.result;
    case CallableReply::Outcome::timedOut:
        throw functionsFailure(QStringLiteral("deadline-exceeded"),
                               QStringLiteral("The call of %1 took too long.").arg(name));
    case CallableReply::Outcome::unreachable: throw functionsFailure(QStringLiteral("unavailable"), reply.networkError);
    case CallableReply::Outcome::failed: break;
    }
    // Only the failed outcome gets here. The service's code is kept; the message is the error
    // object's when there was one, otherwise the HTTP status, as in "The service answered 500."
    throw functionsFailure(reply.code,
                           reply.fromErrorObject ? reply.message.value_or(QString())
                                                 : QStringLiteral("The service answered %1.").arg(reply.httpStatus),
                           reply.details);
}

}  // namespace velmorant::cloud
