/*
 * Keeps only ASCII letters and digits from an edited code, uppercasing each one, and moves the
 * cursor along with the kept characters.
 */
#include "core/utils/code_filter.h"

namespace velmorant {
namespace {

bool isCodeCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

}  // namespace

FilteredCode filterCode(const QString& text, int cursor, int maxLength) {
    FilteredCode filtered;
    for (qsizetype i = 0; i < text.size() && (maxLength <= 0 || filtered.text.size() < maxLength); ++i) {
        if (!isCodeCharacter(text[i])) continue;
        filtered.text += text[i].toUpper();
        // The cursor lands after the last kept character that came before it; for example, "a-bc"
        // with cursor 3 gives "ABC" with cursor 2.
        if (i < cursor) filtered.cursor = int(filtered.text.size());
    }
    return filtered;
}

}  // namespace velmorant
