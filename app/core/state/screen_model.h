#pragma once
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/state/watcher.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

// Base of the view models that pages create in QML. A subclass watches providers in `update`,
// derives what the page shows, and exposes it as properties that notify with `changed`.
//  - `update` runs when the model is complete (its QML properties set) and once per turn after a
//    watched provider changed, so it sees consistent inputs.
//  - `loading`, `hasError`, `errorMessage` and `retry` follow the asynchronous values watched with
//    `watchContent`, as an AsyncView shows them (`AsyncValue::shown`): a retry keeps the error shown
//    until the new attempt ends; a change of a watched provider shows loading.
//  - `errorRaised` reports each new error of an action controller listened with `listenForErrors`,
//    only while `active` (bind it to the page's visibility); a page opened later shows no old error.
//  - Destroying the model releases its watches; auto-dispose providers go on the next turn.
// Objects handed to QML go through `handToQml` (owned here, never collected by QML).
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);
    ~ScreenModel() override;

    // Joins a scope and runs the first update; models made in QML join their engine's scope when
    // complete.
    void attach(ProviderContainer& container);
    ProviderContainer* container() const { return container_.data(); }

    bool loading() const { return loading_; }
    bool hasError() const { return static_cast<bool>(error_); }
    const std::exception_ptr& error() const { return error_; }
    QString errorMessage() const;
    bool active() const { return active_; }
    void setActive(bool active);

    // Starts again the content that failed (the AsyncView's retry).
    Q_INVOKABLE void retry();

    // How an error reads on screen; the texts of the app install theirs. Until then: empty.
    using ErrorText = std::function<QString(const std::exception_ptr&)>;
    static void setErrorText(ErrorText errorText);
    static QString errorText(const std::exception_ptr& error);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void activeChanged();
    void errorRaised(const QString& message);

protected:
    virtual void update(Ref& ref) = 0;

    // Watches an asynchronous value that is this page's content.
    template <typename T>
    AsyncValue<T> watchContent(Ref& ref, const ProviderOf<AsyncValue<T>>& provider) {
        AsyncValue<T> value = ref.watch(provider);
        using Status = typename AsyncValue<T>::Status;
        content_.push_back({value.shown() == Status::loading, value.shown() == Status::error ? value.error() : nullptr,
                            [provider](ProviderContainer& container) { container.invalidate(provider); }});
        return value;
    }

    // Emits `errorRaised` for each new error of `provider` from now on, while active.
    template <typename T>
    void listenForErrors(Ref& ref, const ProviderOf<AsyncValue<T>>& provider) {
        QPointer<ScreenModel> self(this);
        ref.listen(provider, [self](const std::optional<AsyncValue<T>>& previous, const AsyncValue<T>& next) {
            if (self && self->active_ && becameError(previous, next)) emit self->errorRaised(errorText(next.error()));
        });
    }

    // Runs `update` again in this turn (a property that chooses what to watch changed).
    void requestUpdate();

    template <typename O>
    O* handToQml(O* object) {
        if (!object->parent()) object->setParent(this);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    }

private:
    struct Content {
        bool loading;
        std::exception_ptr error;
        std::function<void(ProviderContainer&)> invalidate;
    };

    void runUpdate(Ref& ref);

    QPointer<ProviderContainer> container_;
    std::unique_ptr<Watcher> watcher_;
    std::vector<Content> content_;
    bool loading_ = false;
    std::exception_ptr error_;
    bool active_ = true;
};

}  // namespace velmorant
