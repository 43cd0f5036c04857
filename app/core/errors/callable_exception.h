#pragma once
#include <QJsonValue>
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace velmorant {

// The failure of a server-function call made over HTTP without the platform client.
class CallableException : public std::exception {
public:
    CallableException(QString code, std::optional<QString> message = std::nullopt, QJsonValue details = {});

    // "NOT_FOUND" → "not-found"; none or empty → "unknown"; blanks only → "".
    static QString codeFromStatus(const std::optional<QString>& status);

    const QString& code() const { return code_; }
    const std::optional<QString>& message() const { return message_; }
    const QJsonValue& details() const { return details_; }

    QString toString() const;  // "CallableException(not-found, No such function)"
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString code_;
    std::optional<QString> message_;
    QJsonValue details_;
    std::string text_;
};

}  // namespace velmorant
