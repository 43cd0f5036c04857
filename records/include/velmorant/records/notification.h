#pragma once
// The stored words of an alert's "category", also the keys of a user's "notificationPrefs".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// The kinds of alert, in the order settings lists them. Each is stored as its own name.
enum class NotificationCategory { appointment, serviceDue, warranty, broadcasts, chat, orders, assistance, loyalty };

inline constexpr StoredWords<NotificationCategory, 8> kNotificationCategoryWords(
    {{{NotificationCategory::appointment, "appointment"},
      {NotificationCategory::serviceDue, "serviceDue"},
      {NotificationCategory::warranty, "warranty"},
      {NotificationCategory::broadcasts, "broadcasts"},
      {NotificationCategory::chat, "chat"},
      {NotificationCategory::orders, "orders"},
      {NotificationCategory::assistance, "assistance"},
      {NotificationCategory::loyalty, "loyalty"}}});

// The word `category` is stored as.
constexpr std::string_view word(NotificationCategory category) { return kNotificationCategoryWords.word(category); }

}  // namespace velmorant::records
