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

    const char* what() const noexcept override { return text_.c_str(); }

private:
    FailureOrigin origin_;
    QString code_;
    QString message_;
    QJsonValue details_;
    std::string text_;
};

}  // namespace velmorant::cloud
