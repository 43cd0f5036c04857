#pragma once

class QObject;
class QQmlEngine;

namespace velmorant {

class ProviderContainer;

// The container that objects made by one QML engine (screen models) use.
class ProviderScope {
public:
    // Makes `container` the scope of everything `engine` creates.
    static void install(QQmlEngine& engine, ProviderContainer& container);
    // The scope of the engine that made `object`; none outside QML or before installation.
    static ProviderContainer* of(const QObject* object);
    static ProviderContainer* ofEngine(const QQmlEngine* engine);
};

}  // namespace velmorant
