/*
 * Ties a container to a QML engine through a dynamic property, and looks it up again from the
 * engine or from any object that engine created.
 */
#include "core/state/provider_scope.h"

#include "core/state/provider_container.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmorant {
namespace {

constexpr const char* kScopeProperty = "velmorantProviderScope";

}  // namespace

void ProviderScope::install(QQmlEngine& engine, ProviderContainer& container) {
    // Held through a QPointer, so a container that was destroyed reads back as null.
    engine.setProperty(kScopeProperty, QVariant::fromValue(QPointer<QObject>(&container)));
}

ProviderContainer* ProviderScope::ofEngine(const QQmlEngine* engine) {
    if (!engine) return nullptr;
    return qobject_cast<ProviderContainer*>(engine->property(kScopeProperty).value<QPointer<QObject>>().data());
}

ProviderContainer* ProviderScope::of(const QObject* object) { return ofEngine(object ? qmlEngine(object) : nullptr); }

}  // namespace velmorant
