/*
 * Builds a screen action's toolbar button on first use and shows it to an app bar as a one-element
 * list. The button is created in the action's own QML context, with the action as its
 * `primaryAction`. It is then kept with C++ ownership and parented to the action, so it goes when
 * the action goes.
 */
#include "core/layout/primary_action.h"

#include "core/errors/error_handlers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace velmorant {

QQuickItem* PrimaryAction::toolbarButton() {
    if (toolbarButton_) return toolbarButton_;
    QQmlContext* context = qmlContext(this);
    // Outside an engine this gives none and leaves `toolbarButton_` empty, so a later call tries
    // again.
    if (!context) return nullptr;
    QQmlComponent component(context->engine(), QUrl(QStringLiteral("qrc:/Velmorant/PrimaryActionButton.qml")));
    QObject* made =
        component.createWithInitialProperties({{QStringLiteral("primaryAction"), QVariant::fromValue(this)}}, context);
    toolbarButton_ = qobject_cast<QQuickItem*>(made);
    if (!toolbarButton_) {
        // An object that is not an item is deleted, and the component's errors are reported.
        delete made;
        reportUiErrors(component.errors());
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(toolbarButton_, QQmlEngine::CppOwnership);
    toolbarButton_->setParent(this);
    return toolbarButton_;
}

QQmlListProperty<QQuickItem> PrimaryAction::toolbarActions() {
    return QQmlListProperty<QQuickItem>(
        this, nullptr,
        [](QQmlListProperty<QQuickItem>* list) -> qsizetype {
            // The list is empty when the button cannot be made.
            return static_cast<PrimaryAction*>(list->object)->toolbarButton() ? 1 : 0;
        },
        [](QQmlListProperty<QQuickItem>* list, qsizetype) {
            return static_cast<PrimaryAction*>(list->object)->toolbarButton();
        });
}

}  // namespace velmorant
