#pragma once
#include <QString>
#include <optional>

namespace velmorant {

// Checks of form fields. Each takes the field's text (none counts as empty) and gives none when the
// value is acceptable, else a message key for `localizedErrorKey`; never display text.
class Validators {
public:
    // Something left after trimming; else "errorRequiredField".
    static std::optional<QString> required(const std::optional<QString>& value);
    // One "@", no white space, a dot after the "@" with text on both sides; else "errorInvalidEmail".
    static std::optional<QString> email(const std::optional<QString>& value);
    // "+", a first digit 1-9 and 8 to 15 digits in all, once white space, "(", ")", "-" and "." are
    // taken out; else "errorInvalidPhone".
    static std::optional<QString> phoneE164(const std::optional<QString>& value);
    // 4 to 10 capital letters or digits after `normalizePlate`; else "errorInvalidPlate".
    static std::optional<QString> plate(const std::optional<QString>& value);
    // Trimmed and in capitals: strict, exactly 17 letters or digits without I, O and Q; lenient, 5 to
    // 17 letters or digits. Else (and for an empty value) "errorInvalidVin".
    static std::optional<QString> vin(const std::optional<QString>& value, bool strict);

    // The plate in capitals with every character other than A-Z and 0-9 taken out ("ab-12" gives
    // "AB12"); the form plates are stored and compared in.
    static QString normalizePlate(const std::optional<QString>& value);
};

}  // namespace velmorant
