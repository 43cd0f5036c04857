#pragma once
#include "velmorant/engine/geolocation.h"

#include <functional>

class QGeoPositionInfoSource;

namespace velmorant::host {

// The "geolocation" plugin on Linux: Qt Positioning's default source (the desktop's location
// service where there is one), or the NMEA log named by VELMORANT_POSITION_NMEA, which replays a
// recorded position on machines without a source (and in tests). No source means location services
// are off; the desktop's refusal gives a refused outcome; no fix within the request's time-out is a
// failure. There is no permission prompt of our own: the desktop's location service asks the user
// when a position is first requested.
class LinuxGeolocation final : public engine::Geolocation {
public:
    // Makes a new source, owned by the caller; null when there is none.
    using SourceFactory = std::function<QGeoPositionInfoSource*()>;

    LinuxGeolocation();
    explicit LinuxGeolocation(SourceFactory factory);

    bool isLocationServiceEnabled() override;
    engine::LocationPermission checkPermission() override;
    void requestPermission(std::function<void(engine::LocationPermission)> done) override;
    void currentPosition(engine::PositionRequest request, std::function<void(engine::PositionOutcome)> done) override;

    // The source this machine offers: the NMEA log when VELMORANT_POSITION_NMEA names one (none when
    // it cannot be read), else Qt's default source.
    static QGeoPositionInfoSource* machineSource();

private:
    SourceFactory factory_;
};

}  // namespace velmorant::host
