#include "features/chat/presentation/screens/chat_thread_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/image_picker_service.h"
#include "core/photos/media_repository.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "features/chat/data/chat_providers.h"

#include "velmorant/cloud/store_client.h"

#include "app_localizations.h"

#include <algorithm>

namespace velmorant {
namespace {

// Waits for a message write. `queued` runs as soon as the write waits in the store's offline queue
// (the service cannot be reached), so the composer need not wait for the reconnection; it may run
// more than once.
Task<> awaitWrite(std::shared_ptr<cloud::StoreClient> store, Task<> write, std::function<void()> queued) {
    QMetaObject::Connection offline;
    if (store && !write.isReady()) {
        if (!store->isListening())
            queued();
        else
            offline = QObject::connect(store.get(), &cloud::StoreClient::listenConnectionChanged, store.get(),
                                       [queued](bool open) {
                                           if (!open) queued();
                                       });
    }
    const std::exception_ptr failure = (co_await outcomeOf(std::move(write))).failure;
    QObject::disconnect(offline);
    if (failure) std::rethrow_exception(failure);
}

// Stores the photo, then writes its message (`queued` as for `awaitWrite`).
Task<> uploadThenSend(std::shared_ptr<MediaRepository> media, std::shared_ptr<ChatRepository> repository,
                      std::shared_ptr<cloud::StoreClient> store, QByteArray bytes, Chat chat, QString uid,
                      std::function<void()> queued) {
    const QString url = co_await media->uploadChatPhoto(std::move(bytes), chat.id, chat.dealershipId);
    co_await awaitWrite(std::move(store), repository->sendImage(chat.id, chat.dealershipId, url, uid),
                        std::move(queued));
}

}  // namespace

ChatThreadScreenModel::ChatThreadScreenModel(QObject* parent)
    : RoutedScreenModel(parent), rows_(handToQml(new LiveListModel({}, this))), sourceSheet_(new PhotoSourceSheetHost) {
    QQmlEngine::setObjectOwnership(sourceSheet_, QQmlEngine::CppOwnership);
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { requestUpdate(); });
}

ChatThreadScreenModel::~ChatThreadScreenModel() {
    // A photo flow waiting on the sheet is answered "dismissed" and ends once it sees the page gone;
    // the sheet lives until that answer is delivered (a waiting flow is resumed through the event
    // loop, never for an object already deleted).
    sourceSheet_->dismiss();
    sourceSheet_->deleteLater();
}

QVariantMap ChatThreadScreenModel::rowFor(const ChatMessage& message, const std::optional<QString>& uid,
                                          const std::optional<QString>& ownerUid, const QString& language) {
    const bool own = uid && message.senderUid == *uid;
    const bool fromCustomer = ownerUid && message.senderUid == *ownerUid;
    const bool photo = message.type == MessageType::image && message.imageUrl && !message.imageUrl->isEmpty();
    return {
        {QStringLiteral("text"), message.text},
        {QStringLiteral("imageUrl"), photo ? *message.imageUrl : QString()},
        {QStringLiteral("photo"), photo},
        {QStringLiteral("own"), own},
        {QStringLiteral("customerLabel"), !own && fromCustomer},
        {QStringLiteral("time"), message.createdAt ? Formatters::timeOnly(*message.createdAt, language) : QString()}};
}

ChatThreadScreenModel::Excess ChatThreadScreenModel::excessOf(const QString& before, const QString& after,
                                                              qsizetype maxLength) {
    const qsizetype allowed = std::max(maxLength, before.size());
    if (after.size() <= allowed) return {};
    // What the edit inserted: what lies between the parts both texts share at their start and end,
    // whole surrogate pairs only.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix)) ++prefix;
    if (prefix > 0 && after.at(prefix - 1).isHighSurrogate()) --prefix;
    qsizetype suffix = 0;
    while (prefix + suffix < shorter && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    if (suffix > 0 && after.at(after.size() - suffix).isLowSurrogate()) --suffix;
    const qsizetype insertedEnd = after.size() - suffix;
    // The inserted part is at least as long as the growth, so the excess lies within it.
    qsizetype start = insertedEnd - (after.size() - allowed);
    if (start > prefix && after.at(start).isLowSurrogate()) --start;
    return {start, insertedEnd};
}

int ChatThreadScreenModel::maxLength() const { return int(ChatRepository::maxMessageLength); }

void ChatThreadScreenModel::setChatId(const QString& id) {
    if (id == chatId_) return;
    chatId_ = id;
    requestUpdate();
}

QString ChatThreadScreenModel::title() const {
    return chat_ ? chat_->titleOr() : LocalizationScope::instance().texts().chatFallbackTitle();
}

void ChatThreadScreenModel::setDraft(const QString& text) {
    if (text == draft_) return;
    draft_ = text;
    emit draftChanged();
}

QVariantMap ChatThreadScreenModel::excessIn(const QString& text) const {
    const Excess excess = excessOf(draft_, text, ChatRepository::maxMessageLength);
    return {{QStringLiteral("start"), int(excess.start)}, {QStringLiteral("end"), int(excess.end)}};
}

// Before what was typed meanwhile, on a line of its own; together they may pass the limit: the
// send is refused until the user shortens them, nothing is cut.
void ChatThreadScreenModel::putBack(const QString& text) {
    if (draft_.isEmpty()) {
        setDraft(text);
        return;
    }
    const QString inserted = text + QLatin1Char('\n');
    draft_.prepend(inserted);
    emit draftPutBack(inserted);
    emit draftChanged();
}

void ChatThreadScreenModel::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit changed();
}

void ChatThreadScreenModel::setPicking(bool picking) {
    if (picking_ == picking) return;
    picking_ = picking;
    emit changed();
}

void ChatThreadScreenModel::update(Ref& ref) {
    if (chatId_.isEmpty()) return;
    uid_ = ref.watch(currentUidProvider);
    const bool isStaff = std::holds_alternative<SessionStaff>(ref.watch(sessionProvider));
    const AsyncValue<std::optional<Chat>> chat = watchContent(ref, chatProvider(chatId_));
    const std::optional<Chat>* shown = chat.valueOrNull();
    chat_ = shown ? *shown : std::nullopt;
    missing_ = shown && !*shown;

    // The messages of a conversation that does not exist are refused by the service: the page
    // says it is gone instead. While the conversation loads they load beside it, their failure
    // not shown until the conversation is known.
    AsyncValue<QList<ChatMessage>> messages = AsyncValue<QList<ChatMessage>>::loading();
    if (chat_)
        messages = watchContent(ref, chatMessagesProvider(chatId_));
    else if (!missing_)
        messages = ref.watch(chatMessagesProvider(chatId_));
    orderPath_.clear();
    if (chat_ && chat_->serviceOrderId && !chat_->serviceOrderId->isEmpty())
        orderPath_ = isStaff ? Routes::staffOrder(*chat_->serviceOrderId) : Routes::ownerOrder(*chat_->serviceOrderId);

    const QString language = currentLanguageCode();
    const std::optional<QString> owner = chat_ ? chat_->ownerUid : std::nullopt;
    QList<LiveDocument> rows;
    if (const QList<ChatMessage>* list = messages.valueOrNull()) {
        rows.reserve(list->size());
        for (const ChatMessage& message : *list) rows.append({message.id, rowFor(message, uid_, owner, language)});
    }
    noMessages_ = rows.isEmpty();
    rows_->sync(rows);

    // The counter is cleared once per opening: messages that arrive while the page stays open count
    // again until the conversation is opened anew.
    if (uid_ && markedReadFor_ != chatId_) {
        markedReadFor_ = chatId_;
        spawn(markRead(chatId_, *uid_));
    }
}

Task<> ChatThreadScreenModel::markRead(QString chatId, QString uid) {
    const auto repository = container()->read(chatRepositoryProvider);
    try {
        co_await repository->markRead(std::move(chatId), std::move(uid));
    } catch (...) {
        // Nothing to show: the counter stays until the next opening.
    }
}

void ChatThreadScreenModel::send() {
    guarded([&] {
        if (!container() || !uid_ || !chat_ || busy_ || picking_ || draft_.trimmed().isEmpty()) return;
        setBusy(true);
        spawn(sendText(draft_, *chat_, *uid_));
    });
}

Task<> ChatThreadScreenModel::sendText(QString text, Chat chat, QString uid) {
    OwnerGuard guard(this);
    const auto repository = container()->read(chatRepositoryProvider);
    const std::shared_ptr<cloud::StoreClient> store = container()->read(firestoreProvider);

    // The composer is free again once the write is done, or as soon as it is queued; it gives the
    // text up only while the field still holds it unchanged.
    auto released = std::make_shared<bool>(false);
    auto givenUp = std::make_shared<bool>(false);
    auto release = [this, guard, released, givenUp, text] {
        if (*released || !guard) return;
        *released = true;
        if (draft_ == text) {
            *givenUp = true;
            setDraft(QString());
        }
        setBusy(false);
    };
    const std::exception_ptr failure =
        (co_await outcomeOf(awaitWrite(store, repository->sendMessage(chat.id, chat.dealershipId, uid, text), release)))
            .failure;
    if (!guard) co_return;
    if (!failure) {
        release();
        co_return;
    }
    // Nothing typed is lost: a text the composer already gave up comes back.
    if (*givenUp) putBack(text);
    setBusy(false);
    emit errorRaised(errorText(failure));
}

void ChatThreadScreenModel::sendPhoto() {
    guarded([&] {
        if (!container() || !uid_ || !chat_ || busy_ || picking_) return;
        setPicking(true);
        spawn(sendImage(*chat_, *uid_));
    });
}

Task<std::optional<QByteArray>> ChatThreadScreenModel::pickImage() {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return std::nullopt;
    const auto picker = scope->read(imagePickerServiceProvider);
    const std::optional<PhotoSource> source =
        co_await showPhotoSourceSheet(scope->read(platformCapabilitiesProvider), sourceSheet_);
    if (!source || !guard) co_return std::nullopt;
    std::optional<QByteArray> bytes = co_await picker->pick(*source);
    if (!guard) co_return std::nullopt;
    co_return bytes;
}

Task<> ChatThreadScreenModel::sendImage(Chat chat, QString uid) {
    OwnerGuard guard(this);
    const auto repository = container()->read(chatRepositoryProvider);
    const auto media = container()->read(mediaRepositoryProvider);
    const std::shared_ptr<cloud::StoreClient> store = container()->read(firestoreProvider);

    Outcome<std::optional<QByteArray>> picked = co_await outcomeOf(pickImage());
    if (!guard) co_return;
    setPicking(false);
    if (picked.failure) {
        emit errorRaised(errorText(picked.failure));
        co_return;
    }
    if (!*picked.value) co_return;

    setBusy(true);
    // The message is written only for a photo that is stored; a photo already uploaded is still
    // sent when the page has gone meanwhile.
    const std::function<void()> queued = [this, guard] {
        if (guard) setBusy(false);
    };
    const std::exception_ptr failure =
        (co_await outcomeOf(uploadThenSend(media, repository, store, std::move(**picked.value), chat, uid, queued)))
            .failure;
    if (!guard) co_return;
    setBusy(false);
    if (failure) emit errorRaised(errorText(failure));
}

}  // namespace velmorant
