#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace velmorant::cloud {

// The signed-in user.
struct AuthUser {
    QString uid;
    QString email;
    QString displayName;  // empty when none is set

    bool operator==(const AuthUser&) const = default;
};

// An ID token with what it says.
struct IdTokenResult {
    QString token;
    QVariantMap claims;  // every claim of the token, custom claims ("role", "dealershipId", ...) included
    QDateTime issuedAt;
    QDateTime expirationTime;
};

}  // namespace velmorant::cloud
