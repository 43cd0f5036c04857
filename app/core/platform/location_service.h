#pragma once
// The device position, through the host's "geolocation" plugin.

#include "core/state/provider.h"
#include "core/utils/task.h"

#include "velmorant/engine/geolocation.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmorant {

struct DevicePosition {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double accuracy = -1;  // metres; negative when not known
    double altitude = 0;   // metres; NaN when not known
    double speed = -1;     // metres per second; negative when not known
    double heading = -1;   // degrees; negative when not known
    QDateTime timestamp;   // invalid when not known
};

// The position request itself failed (no fix in time, a platform error).
class LocationUnavailableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LocationService {
public:
    // A null plugin means the host offers no position at all (as if location services were off).
    explicit LocationService(std::shared_ptr<engine::Geolocation> plugin);

    // The device position, or none when it may not be read: location services off (nobody is asked to
    // turn them on), or the permission refused (asked once while undecided). Fails with
    // LocationUnavailableError when the request itself fails.
    Task<std::optional<DevicePosition>> current() const;

private:
    std::shared_ptr<engine::Geolocation> plugin_;
};

// The host's plugin; tests override it with a stand-in.
extern const Provider<std::shared_ptr<engine::Geolocation>> geolocationPluginProvider;
extern const Provider<std::shared_ptr<LocationService>> locationServiceProvider;

}  // namespace velmorant
