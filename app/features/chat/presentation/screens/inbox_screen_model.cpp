/*
 * Builds the inbox list. Each update watches the user's conversations, the signed-in uid and the
 * session, and syncs one row per conversation, keyed by conversation id, into the list model.
 * rowFor depends only on its arguments. A new chatId or a change of language requests another
 * update, so the selected flag and the times follow. reopen uses the uid stored by the last
 * update.
 */
#include "features/chat/presentation/screens/inbox_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/routes.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/chat/data/chat_providers.h"

#include "app_localizations.h"

namespace velmorant {

InboxScreenModel::InboxScreenModel(QObject* parent)
    : RoutedScreenModel(parent), rows_(handToQml(new LiveListModel({}, this))) {
    // Times and the empty-subtitle text follow a change of language.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { requestUpdate(); });
}

QVariantMap InboxScreenModel::rowFor(const Chat& chat, const std::optional<QString>& uid, const QString& selectedId,
                                     const QString& language, const AppLocalizations& texts) {
    // Nobody signed in means no unread count: 0.
    const qint64 unread = uid ? chat.unreadFor(*uid) : 0;
    // A conversation with a summary shows its text even when that text is empty; only a missing
    // summary shows the localized no-messages text.
    return {{QStringLiteral("title"), chat.titleOr()},
            {QStringLiteral("subtitle"), chat.lastMessage ? chat.lastMessage->text : texts.chatNoMessages()},
            {QStringLiteral("time"), chat.updatedAt ? Formatters::timeOnly(*chat.updatedAt, language) : QString()},
            {QStringLiteral("unread"), unread},
            {QStringLiteral("selected"), !selectedId.isEmpty() && chat.id == selectedId}};
}

void InboxScreenModel::setChatId(const QString& id) {
    // The same id again would only rebuild identical rows.
    if (id == chatId_) return;
    chatId_ = id;
    requestUpdate();
}

QString InboxScreenModel::threadPath(const QString& id) const { return Routes::chatThread(id, isStaff_); }

void InboxScreenModel::reopen(const QString& id) {
    guarded([&] {
        // Only a click on the conversation already open beside the list is handled here; any other
        // id, an empty id, or no signed-in user does nothing.
        if (!container() || !uid_ || id.isEmpty() || id != chatId_) return;
        // As when the page opens: a failure shows nothing, the counter stays until the next opening.
        spawn(container()->read(chatRepositoryProvider)->markRead(id, *uid_));
    });
}

void InboxScreenModel::update(Ref& ref) {
    const AsyncValue<QList<Chat>> chats = watchContent(ref, myChatsProvider);
    const std::optional<QString> uid = ref.watch(currentUidProvider);
    uid_ = uid;
    // Kept for threadPath, which picks the staff or owner route.
    isStaff_ = std::holds_alternative<SessionStaff>(ref.watch(sessionProvider));
    const QString language = currentLanguageCode();
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QList<LiveDocument> documents;
    // While the list loads or has failed there are no rows, so `empty` is true then as well.
    if (const QList<Chat>* list = chats.valueOrNull()) {
        documents.reserve(list->size());
        for (const Chat& chat : *list) documents.append({chat.id, rowFor(chat, uid, chatId_, language, texts)});
    }
    empty_ = documents.isEmpty();
    rows_->sync(documents);
}

}  // namespace velmorant
