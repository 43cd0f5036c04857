/*
 * Reads the device position through the host's geolocation plugin. It checks that location
 * services are on, asks for permission when the check answers denied, then requests one
 * high-accuracy fix and converts it. Each asynchronous plugin call is wrapped in awaitCallback, so
 * the coroutine resumes when the plugin answers. The providers build the service from whatever
 * plugin the host published, which may be none.
 */
#include "core/platform/location_service.h"

#include "core/platform/callback_answer.h"
#include "core/state/providers.h"

#include "velmorant/engine/plugin_names.h"

namespace velmorant {
namespace {

using engine::LocationPermission;
using engine::PositionOutcome;

bool allowed(LocationPermission permission) {
    // Only whileInUse and always count as granted; any other answer ends the lookup with none.
    return permission == LocationPermission::whileInUse || permission == LocationPermission::always;
}

DevicePosition devicePosition(const engine::GeoPosition& position) {
    DevicePosition device;
    device.latitude = position.latitude;
    device.longitude = position.longitude;
    device.accuracy = position.accuracy;
    device.altitude = position.altitude;
    device.speed = position.speed;
    device.heading = position.heading;
    // A zero timestamp means the plugin gave none, so the QDateTime stays invalid.
    if (position.timestampMs != 0) device.timestamp = QDateTime::fromMSecsSinceEpoch(position.timestampMs);
    return device;
}

// Static so the lookup owns everything it uses: the service may go while it waits.
Task<std::optional<DevicePosition>> lookUp(std::shared_ptr<engine::Geolocation> plugin) {
    // A null plugin is treated like disabled location services: the lookup answers none and nobody
    // is asked.
    if (!plugin || !plugin->isLocationServiceEnabled()) co_return std::nullopt;
    LocationPermission permission = plugin->checkPermission();
    if (permission == LocationPermission::denied) {
        // Built before the co_await: GCC 12 destroys temporaries inside a co_await expression twice.
        std::function<void(std::function<void(LocationPermission)>)> ask =
            [plugin](std::function<void(LocationPermission)> done) { plugin->requestPermission(std::move(done)); };
        // The lambda holds its own copy of the plugin pointer, so the plugin stays alive for the
        // whole permission request.
        permission = co_await awaitCallback<LocationPermission>(std::move(ask));
    }
    if (!allowed(permission)) co_return std::nullopt;

    std::function<void(std::function<void(PositionOutcome)>)> locate =
        [plugin](std::function<void(PositionOutcome)> done) {
            engine::PositionRequest request;
            request.highAccuracy = true;
            request.distanceFilterMetres = 0;
            plugin->currentPosition(request, std::move(done));
        };
    const PositionOutcome outcome = co_await awaitCallback<PositionOutcome>(std::move(locate));
    switch (outcome.kind) {
    case PositionOutcome::Kind::position: co_return devicePosition(outcome.position);
    // A refusal during the position request is treated like a missing permission, not as an error.
    case PositionOutcome::Kind::refused: co_return std::nullopt;
    case PositionOutcome::Kind::timedOut:
    case PositionOutcome::Kind::failed: break;
    }
    // Timeouts and failures fall through to here. An empty plugin message is replaced by a generic
    // one.
    throw LocationUnavailableError(outcome.message.empty() ? "The position request failed." : outcome.message);
}

}  // namespace

LocationService::LocationService(std::shared_ptr<engine::Geolocation> plugin) : plugin_(std::move(plugin)) {}

// The coroutine gets its own copy of the plugin pointer, so destroying the service during a lookup
// does not end the lookup.
Task<std::optional<DevicePosition>> LocationService::current() const { return lookUp(plugin_); }

const Provider<std::shared_ptr<engine::Geolocation>> geolocationPluginProvider([](Ref&) {
    // static_pointer_cast is unchecked and takes whatever the host published under this name as an
    // engine::Geolocation; a null plugin stays null.
    return std::static_pointer_cast<engine::Geolocation>(hostPlugin(engine::plugins::kGeolocation));
});

const Provider<std::shared_ptr<LocationService>> locationServiceProvider([](Ref& ref) {
    // The service is built from geolocationPluginProvider through ref.watch, so an override of
    // that provider reaches the service.
    return std::make_shared<LocationService>(ref.watch(geolocationPluginProvider));
});

}  // namespace velmorant
