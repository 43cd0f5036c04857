#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/routed_screen_model.h"
#include "features/chat/domain/chat.h"

namespace velmorant {

class AppLocalizations;

// The signed-in user's conversations, most recently active first, with their unread counts; the
// one open beside the list (two panes) is shown selected.
class InboxScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The conversation open beside the list; empty for none.
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY changed)
    // Rows: "documentId" and "item" {title, subtitle, time, unread, selected}.
    Q_PROPERTY(QAbstractListModel* chats READ chats CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit InboxScreenModel(QObject* parent = nullptr);

    // What one row shows for the user `uid` (none: nobody signed in), times in `language`.
    static QVariantMap rowFor(const Chat& chat, const std::optional<QString>& uid, const QString& selectedId,
                              const QString& language, const AppLocalizations& texts);

    QString chatId() const { return chatId_; }
    void setChatId(const QString& id);
    QAbstractListModel* chats() const { return rows_; }
    bool empty() const { return empty_; }

    // The conversation's page in the user's shell.
    Q_INVOKABLE QString threadPath(const QString& id) const;
    // A click on a row opens its conversation anew. The page of the conversation already open
    // beside the list stays as it is and cleared the counter only when it opened, so its counter
    // is cleared here.
    Q_INVOKABLE void reopen(const QString& id);

protected:
    void update(Ref& ref) override;

private:
    LiveListModel* rows_;
    QString chatId_;
    std::optional<QString> uid_;
    bool empty_ = true;
    bool isStaff_ = false;
};

}  // namespace velmorant
