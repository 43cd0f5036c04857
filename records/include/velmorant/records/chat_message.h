#pragma once
// The stored words and bounds of a conversation's message: its "type" and the length of its "text".

#include "velmorant/records/stored_words.h"

#include <cstddef>

namespace velmorant::records {

// What a message carries: a text, or a photo (its "imageUrl").
enum class MessageType { text, image };

inline constexpr StoredWords<MessageType, 2> kMessageTypeWords({{{MessageType::text, "text"},
                                                                 {MessageType::image, "image"}}});

// The word `type` is stored as.
constexpr std::string_view word(MessageType type) { return kMessageTypeWords.word(type); }

// The longest "text" of a message, in UTF-16 code units.
inline constexpr std::size_t kMaxChatMessageLength = 2000;

}  // namespace velmorant::records
