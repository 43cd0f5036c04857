#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QStringList>

namespace velmorant {

class AppLocalizations;

// One tab of the orders board: the stored states it lists and what it shows when it has none.
struct OrdersBoardTab {
    // The same list object on every call, so the tab's query is the same provider on every rebuild.
    const QStringList& statuses;
    QString emptyTitle;
    QString emptyMessage;  // empty for none
};

// The staff orders board: its tabs and whether the session may open orders.
class StaffOrdersScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canOpenOrder READ canOpenOrder NOTIFY changed)
    Q_PROPERTY(QString openOrderHint READ openOrderHint NOTIFY changed)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY changed)

public:
    static constexpr int kTabCount = 3;
    // Tabs 0 (active), 1 (delivered) and 2 (cancelled); anything else reads as the first.
    static OrdersBoardTab tab(const AppLocalizations& texts, int index);

    explicit StaffOrdersScreenModel(QObject* parent = nullptr);

    bool canOpenOrder() const { return canOpenOrder_; }
    QString openOrderHint() const;
    QStringList tabTitles() const;

protected:
    void update(Ref& ref) override;

private:
    bool canOpenOrder_ = false;
};

}  // namespace velmorant
