#pragma once
#include <QString>

namespace velmorant {

struct FilteredCode {
    QString text;
    int cursor = 0;
};

// What a code field (invite code, customer code, VIN) shows after an edit: the letters A-Z and a-z
// in capitals and the digits 0-9, at most `maxLength` of them when it is above 0, with the cursor
// after the same kept characters it followed before.
FilteredCode filterCode(const QString& text, int cursor, int maxLength = 0);

}  // namespace velmorant
