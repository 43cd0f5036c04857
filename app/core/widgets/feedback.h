#pragma once
#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQmlIntegration>
#include <exception>

class QQmlEngine;
class QJSEngine;

namespace velmorant {

// Confirmation or information in the default snack-bar colours, on the nearest snack-bar host.
void showMessageSnackBar(QObject* context, const QString& text);
// An error in the error style; its sentence as `errorMessageFor` chooses it.
void showErrorSnackBar(QObject* context, const std::exception_ptr& error);

// The sentence of an error as QML holds it: an ErrorValue, or anything else (generic sentence).
QString errorMessageForValue(const QVariant& error);

// Whether an empty state shows its button: only with both a label and a callback.
bool emptyStateShowsAction(const QString& label, const QJSValue& callback);

// The feedback helpers and the components' fixed texts for QML.
class Feedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
    Q_PROPERTY(QString genericErrorText READ genericErrorText NOTIFY textsChanged)
    Q_PROPERTY(QString nothingSelectedTitle READ nothingSelectedTitle NOTIFY textsChanged)
    Q_PROPERTY(QString nothingSelectedMessage READ nothingSelectedMessage NOTIFY textsChanged)
    Q_PROPERTY(QString okText READ okText NOTIFY textsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString closeText READ closeText NOTIFY textsChanged)
    Q_PROPERTY(QString selectDateText READ selectDateText NOTIFY textsChanged)
    Q_PROPERTY(QString selectTimeText READ selectTimeText NOTIFY textsChanged)
    Q_PROPERTY(QString previousMonthText READ previousMonthText NOTIFY textsChanged)
    Q_PROPERTY(QString nextMonthText READ nextMonthText NOTIFY textsChanged)

public:
    static Feedback* create(QQmlEngine*, QJSEngine*) { return new Feedback; }
    Feedback();

    Q_INVOKABLE void showMessageSnackBar(QObject* context, const QString& text);
    Q_INVOKABLE void showErrorSnackBar(QObject* context, const QVariant& error);
    Q_INVOKABLE QString errorMessage(const QVariant& error) const;
    Q_INVOKABLE bool showsAction(const QString& label, const QJSValue& callback) const {
        return emptyStateShowsAction(label, callback);
    }

    QString retryText() const;
    QString genericErrorText() const;
    QString nothingSelectedTitle() const;
    QString nothingSelectedMessage() const;
    QString okText() const;
    QString cancelText() const;
    QString closeText() const;
    QString selectDateText() const;
    QString selectTimeText() const;
    QString previousMonthText() const;
    QString nextMonthText() const;

signals:
    void textsChanged();
};

}  // namespace velmorant
