#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/routed_screen_model.h"
#include "features/support/domain/assistance_request.h"
#include "features/support/domain/fault_report.h"

#include <QStringList>

namespace velmorant {

// The staff support inbox's frame: which tabs the dealership's switches allow, the page title, and
// the support controller's errors as snack bars.
class StaffSupportScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // "faults" and/or "assistance", in that order. Its own signal: the tab pages are rebuilt only when
    // the set changes, not on every change of language.
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    const QStringList& tabs() const { return tabs_; }
    QStringList tabTitles() const;
    // The only tab's title; "Fault reports" with two tabs or none.
    QString title() const;

signals:
    void tabsChanged();

protected:
    void update(Ref& ref) override;

private:
    QStringList tabs_;
};

// The open fault reports of the dealership, newest first. Rows: "documentId" and "item"
// {title, severity, description, photos, meta, states: [{word, label}]}.
class SupportFaultsModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit SupportFaultsModel(QObject* parent = nullptr);

    static QVariantMap rowFor(const FaultReport& report, const QString& language);

    QAbstractListModel* rows() const { return rows_; }
    bool empty() const { return rows_->count() == 0; }

    Q_INVOKABLE void changeState(const QString& reportId, const QString& statusWord);

protected:
    void update(Ref& ref) override;

private:
    LiveListModel* rows_;
};

// The open assistance requests of the dealership, newest first. Rows: "documentId" and "item"
// {title, statusLabel, highlighted, body, hasPosition, phone, canCall, states: [{word, label}]}.
// Opening the map or the phone number that no application takes shows an error snack bar.
class SupportAssistanceModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit SupportAssistanceModel(QObject* parent = nullptr);

    static QVariantMap rowFor(const AssistanceRequest& request);

    QAbstractListModel* rows() const { return rows_; }
    bool empty() const { return rows_->count() == 0; }

    Q_INVOKABLE void changeState(const QString& requestId, const QString& statusWord);
    Q_INVOKABLE void openMap(const QString& requestId);
    Q_INVOKABLE void call(const QString& requestId);

    // The flows behind the buttons, for callers that wait for them.
    Task<> openMapNow(QString requestId);
    Task<> callNow(QString requestId);

protected:
    void update(Ref& ref) override;

private:
    std::optional<AssistanceRequest> requestById(const QString& id) const;

    LiveListModel* rows_;
    QList<AssistanceRequest> shown_;
};

}  // namespace velmorant
