/*
 * Builds the root provider scope on the QML engine and shows the root QML component in the
 * engine's window. `runRootComponent` creates the scope first. It then installs the image disk
 * cache, loads the bundled fonts and sets the error wording. Only after that does it create the
 * component, so QML sees all of these from its first binding. A component that fails to build has
 * its errors reported, and nothing is shown.
 */
#include "app.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/errors/error_handlers.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/image_disk_cache.h"
#include "core/platform/engine_binding.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/screen_model.h"
#include "core/theme/bundled_fonts.h"
#include "core/widgets/error_value.h"
#include "features/chat/data/chat_providers.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/engine/plugin_names.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <stdexcept>

namespace velmorant {

ProviderContainer& createRootScope(QQmlEngine& engine, const PlatformCapabilities& capabilities) {
    // The scope lives as long as the engine: everything the root creates is gone before it.
    auto* scope = new ProviderContainer(
        {platformCapabilitiesProvider.overrideWithValue(capabilities),
         unreadTotalSeamProvider.overrideWith([](Ref& ref) { return ref.watch(unreadTotalProvider); })},
        &engine);
    ProviderScope::install(engine, *scope);
    // The texts follow the chosen language (or the device's) from the first frame on.
    LocalizationScope::instance().follow(*scope);
    return *scope;
}

void runRootComponent(EngineBinding& binding, const PlatformCapabilities& capabilities) {
    QQmlEngine* engine = binding.qmlEngine();
    QQuickWindow* window = binding.window();
    // Both are checked before any setup runs, so a missing engine or window leaves nothing half
    // installed.
    if (!engine || !window) throw std::logic_error("no engine window to show the application in");

    createRootScope(*engine, capabilities);
    // With no such plugin, `core` is null. The cache's URL callback then gives an empty QUrl
    // instead of failing.
    const auto core = std::static_pointer_cast<cloud::CloudCore>(binding.plugin(engine::plugins::kCloudCore));
    // The lambda holds its own shared reference to the plugin.
    installImageDiskCache(*engine, [core] { return core ? core->serviceUrl() : QUrl(); });
    loadBundledFonts();
    // Pages word their errors as the feedback components do.
    ScreenModel::setErrorText(errorMessageFor);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Velmorant/VelmorantApp.qml")));
    QObject* root = component.create();
    if (!root) {
        reportUiErrors(component.errors());
        return;
    }
    // C++ ownership keeps the QML engine's garbage collector from deleting the root while it is
    // shown.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    // The object parent ties the root's lifetime to the window's content item.
    root->setParent(window->contentItem());
    // Only a QQuickItem root joins the visual tree; any other root keeps just the object parent.
    if (auto* item = qobject_cast<QQuickItem*>(root)) item->setParentItem(window->contentItem());
}

}  // namespace velmorant
