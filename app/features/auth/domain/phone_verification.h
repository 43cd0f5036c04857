#pragma once
#include <QString>
#include <optional>

namespace velmorant {

// Where phone verification stands after starting or finishing it.
struct PhoneVerification {
    std::optional<QString> verificationId;      // the sent code's id; none when signed in without a code
    std::optional<qint64> forceResendingToken;  // lets the next request resend to the same number
    bool signedIn = false;                      // verification completed by itself

    bool operator==(const PhoneVerification&) const = default;
};

}  // namespace velmorant
