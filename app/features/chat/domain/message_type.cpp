/*
 * Converts MessageType to and from its stored word through a single StoredWords table.
 */
#include "features/chat/domain/message_type.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

// `text` is the fallback value for words the table does not know.
constexpr StoredWords kTypeWords(records::kMessageTypeWords, MessageType::text);

}  // namespace

QString messageTypeValue(MessageType type) { return kTypeWords.value(type); }

MessageType messageTypeFromValue(const QString& word) { return kTypeWords.fromValue(word); }

}  // namespace velmorant
