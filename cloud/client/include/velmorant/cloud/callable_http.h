#pragma once
// The HTTP callable protocol, once for every caller of server functions: POST {"data": …} with the
// caller's ID token as a bearer token; the reply's "error" object wins over any status, else a 2xx
// status gives "result" and any other status the code that status stands for. Callers word the
// failures their own way (the SDK's CallableClient, the app's HttpFunctionsClient).

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmorant::cloud {

struct CallableReply {
    enum class Outcome {
        result,       // `result` holds the reply's "result" (undefined when it had none)
        failed,       // `code` (and, from an error object, `message` and `details`)
        unreachable,  // no HTTP answer: `networkError` says why
        timedOut,     // no answer within the time given
    };
    Outcome outcome = Outcome::unreachable;
    QJsonValue result;
    QString code;
    bool fromErrorObject = false;  // the code came from the reply's "error" object, not its status
    std::optional<QString> message;
    QJsonValue details;
    int httpStatus = 0;
    QString networkError;
};

// "NOT_FOUND" → "not-found"; none or empty → "unknown".
QString callableCodeFromStatus(const std::optional<QString>& status);
// The code an HTTP status stands for when the reply carries no error object (400 → "invalid-argument").
QString callableCodeOfHttpStatus(int status);

// One call. The network manager is kept for the call's length.
QCoro::Task<CallableReply> postCallable(std::shared_ptr<QNetworkAccessManager> network, QUrl url, QString idToken,
                                        QJsonValue data, std::chrono::milliseconds timeout);

}  // namespace velmorant::cloud
