#pragma once
#include <QJsonValue>
#include <QString>
#include <exception>
#include <string>

namespace velmorant::cloud {

// Which client of the SDK failed.
enum class FailureOrigin { authentication, store, storage, functions, core };

QString originName(FailureOrigin origin);

// The one failure type every client of the SDK throws. Codes are the platform's lower-case
// canonical codes with hyphens ("permission-denied", "network-request-failed", ...).
class CloudFailure : public std::exception {
public:
    CloudFailure(FailureOrigin origin, QString code, QString message = {}, QJsonValue details = {});

    FailureOrigin origin() const { return origin_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    // Decoded JSON sent with the failure; undefined when none was sent.
    const QJsonValue& details() const { return details_; }
    // The reason code the service sent in the details ("SLOT_FULL"); empty when none.
    QString reason() const;
    // The seconds the service asked the caller to wait before sending the same request again
    // (its Retry-After): a refusal for now. 0 when it named none.
    int retryAfterSeconds() const { return retryAfterSeconds_; }
    CloudFailure& withRetryAfter(int seconds) {
        retryAfterSeconds_ = seconds > 0 ? seconds : 0;
        return *this;
    }

    const char* what() const noexcept override { return text_.c_str(); }

private:
    FailureOrigin origin_;
    QString code_;
    QString message_;
    QJsonValue details_;
    int retryAfterSeconds_ = 0;
    std::string text_;
};

}  // namespace velmorant::cloud
