#pragma once
#include "core/photos/photo_source_sheet.h"
#include "core/state/live_list_model.h"
#include "core/widgets/routed_screen_model.h"
#include "features/chat/domain/chat.h"
#include "features/chat/domain/chat_message.h"

namespace velmorant {

// One conversation: its title and order link, its newest 100 messages (newest first: the page
// draws them from the bottom up) and the composer. Opening it clears the user's unread counter
// once. One send runs at a time; a send clears the field only when it still holds the sent text,
// and a write that waits offline frees the composer as soon as it is queued. A photo goes through
// the source sheet and the picker, is uploaded, and only then becomes a message.
class ChatThreadScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The service order's page; empty when the conversation has no order.
    Q_PROPERTY(QString orderPath READ orderPath NOTIFY changed)
    // The conversation does not exist (any more).
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    // Rows: "documentId" and "item" {text, imageUrl, photo, own, customerLabel, time}, newest first.
    Q_PROPERTY(QAbstractListModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool noMessages READ noMessages NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // A photo is being chosen (the source sheet or the picker is open).
    Q_PROPERTY(bool picking READ picking NOTIFY changed)
    // The composer's text. Edits keep it to maxLength UTF-16 units (`excessIn`); only a refused
    // message put back before newer text may take it past, until the user shortens it.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    // Where the photo source sheet shows (only where there is a camera to choose).
    Q_PROPERTY(velmorant::PhotoSourceSheetHost* sourceSheet READ sourceSheet CONSTANT)

public:
    explicit ChatThreadScreenModel(QObject* parent = nullptr);
    ~ChatThreadScreenModel() override;

    // What one bubble shows to `uid`; `ownerUid` is the conversation's owner (the customer).
    static QVariantMap rowFor(const ChatMessage& message, const std::optional<QString>& uid,
                              const std::optional<QString>& ownerUid, const QString& language);
    // What an edit from `before` to `after` adds past the limit: the end of what it inserted (a
    // paste keeps what fits), never half of a surrogate pair. A text already past the limit may
    // shrink but not grow. start == end when the edit fits.
    struct Excess {
        qsizetype start = 0;
        qsizetype end = 0;
        bool operator==(const Excess&) const = default;
    };
    static Excess excessOf(const QString& before, const QString& after, qsizetype maxLength);

    QString chatId() const { return chatId_; }
    void setChatId(const QString& id);
    QString title() const;
    QString orderPath() const { return orderPath_; }
    bool missing() const { return missing_; }
    QAbstractListModel* messages() const { return rows_; }
    bool noMessages() const { return noMessages_; }
    bool busy() const { return busy_; }
    bool picking() const { return picking_; }
    QString draft() const { return draft_; }
    void setDraft(const QString& text);
    int maxLength() const;
    PhotoSourceSheetHost* sourceSheet() const { return sourceSheet_; }

    // {"start", "end"}: what the field must remove of an edit that made it `text` (from the draft).
    Q_INVOKABLE QVariantMap excessIn(const QString& text) const;
    // Sends the composer's text.
    Q_INVOKABLE void send();
    // Asks for a photo and sends it; ignored while a send runs or a photo is being chosen.
    Q_INVOKABLE void sendPhoto();

signals:
    void draftChanged();
    // A refused message comes back before what was typed since: the field inserts `text` at its
    // start (the draft already holds both), so the cursor stays with the typed text.
    void draftPutBack(const QString& text);

protected:
    void update(Ref& ref) override;

private:
    Task<> sendText(QString text, Chat chat, QString uid);
    Task<> sendImage(Chat chat, QString uid);
    // The compressed bytes of the photo chosen; none when the sheet was dismissed, nothing was
    // picked or the page has gone.
    Task<std::optional<QByteArray>> pickImage();
    Task<> markRead(QString chatId, QString uid);
    // The text of a refused message goes back into the composer.
    void putBack(const QString& text);
    void setBusy(bool busy);
    void setPicking(bool picking);

    LiveListModel* rows_;
    PhotoSourceSheetHost* sourceSheet_;
    QString chatId_;
    std::optional<Chat> chat_;
    std::optional<QString> uid_;
    QString orderPath_;
    QString markedReadFor_;
    QString draft_;
    bool missing_ = false;
    bool noMessages_ = true;
    bool busy_ = false;
    // No second send starts while a photo is being chosen.
    bool picking_ = false;
};

}  // namespace velmorant
