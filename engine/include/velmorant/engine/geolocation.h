#pragma once
// The "geolocation" plugin: the device position and the permission to read it. Plain C++ so every
// host can serve it; the Linux host publishes a std::shared_ptr<velmorant::engine::Geolocation>.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmorant::engine {

// The app's permission to read the position. `denied` is also "not decided yet": asking may change it.
enum class LocationPermission { denied, deniedForever, whileInUse, always };

struct GeoPosition {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    // The facility's other readings; a negative accuracy or a NaN means not known.
    double accuracy = -1;          // metres
    double altitude = 0;           // metres, NaN when not known
    double speed = -1;             // metres per second
    double heading = -1;           // degrees
    std::int64_t timestampMs = 0;  // milliseconds since the epoch (UTC), 0 when not known
};

struct PositionRequest {
    bool highAccuracy = true;
    double distanceFilterMetres = 0;
    int timeoutMs = 30'000;
};

// How one position request ended: a position, a refusal by the platform's location service
// (not an error: the user said no), or a failure (no fix in time, a platform error).
struct PositionOutcome {
    enum class Kind { position, refused, timedOut, failed };
    Kind kind = Kind::failed;
    GeoPosition position;  // set for Kind::position
    std::string message;   // English, for developers; set for the failures
};

class Geolocation {
public:
    virtual ~Geolocation() = default;
    // False when the device has no way to know its position (services off, no source).
    virtual bool isLocationServiceEnabled() = 0;
    virtual LocationPermission checkPermission() = 0;
    // Asks the user where the platform can; `done` runs once, on the UI thread, with the answer.
    virtual void requestPermission(std::function<void(LocationPermission)> done) = 0;
    // One position; `done` runs once, on the UI thread.
    virtual void currentPosition(PositionRequest request, std::function<void(PositionOutcome)> done) = 0;
};

}  // namespace velmorant::engine
