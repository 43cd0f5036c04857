/*
 * Turns Qt Positioning's results into PositionOutcome values. currentPosition takes a fresh source
 * from the factory for each request and hands it to a self-deleting PendingPosition. That object
 * answers on the first valid update, the first source error or its own backup timer, whichever
 * comes first. machineSource replays an NMEA log when VELMORANT_POSITION_NMEA names one, and uses
 * Qt's default source otherwise. Permission is always reported as whileInUse; a refusal arrives
 * only as a refused outcome.
 */
#include "linux/geolocation_linux.h"

#include <QDebug>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

#include <cmath>
#include <memory>

namespace velmorant::host {
namespace {

using engine::PositionOutcome;

// Readings the source does not report become -1, GeoPosition's "not known"; altitude passes
// through as Qt gives it, and the timestamp stays 0 when it is invalid.
PositionOutcome positionOutcome(const QGeoPositionInfo& info) {
    PositionOutcome outcome;
    outcome.kind = PositionOutcome::Kind::position;
    const QGeoCoordinate coordinate = info.coordinate();
    outcome.position.latitude = coordinate.latitude();
    outcome.position.longitude = coordinate.longitude();
    outcome.position.altitude = coordinate.altitude();
    const auto reading = [&info](QGeoPositionInfo::Attribute attribute) {
        return info.hasAttribute(attribute) ? info.attribute(attribute) : -1.0;
    };
    outcome.position.accuracy = reading(QGeoPositionInfo::HorizontalAccuracy);
    outcome.position.speed = reading(QGeoPositionInfo::GroundSpeed);
    outcome.position.heading = reading(QGeoPositionInfo::Direction);
    if (info.timestamp().isValid()) outcome.position.timestampMs = info.timestamp().toMSecsSinceEpoch();
    return outcome;
}

PositionOutcome failure(PositionOutcome::Kind kind, std::string message) {
    PositionOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    return outcome;
}

// AccessError maps to refused, UpdateTimeoutError to timedOut, and ClosedError to a failure naming
// the source; NoError and UnknownSourceError fall through to a generic failure.
PositionOutcome errorOutcome(QGeoPositionInfoSource::Error error, const QString& sourceName) {
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return failure(PositionOutcome::Kind::refused, "The desktop's location service refused access.");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return failure(PositionOutcome::Kind::timedOut, "No position fix within the time-out.");
    case QGeoPositionInfoSource::ClosedError:
        return failure(PositionOutcome::Kind::failed, "The position source " + sourceName.toStdString() + " closed.");
    case QGeoPositionInfoSource::NoError:
    case QGeoPositionInfoSource::UnknownSourceError: break;
    }
    return failure(PositionOutcome::Kind::failed, "The position source " + sourceName.toStdString() + " failed.");
}

// One position request: owns its source and answers once, then goes.
class PendingPosition : public QObject {
public:
    PendingPosition(QGeoPositionInfoSource* source, int timeoutMs, std::function<void(PositionOutcome)> done)
        : done_(std::move(done)) {
        // The source becomes a child of this object, so deleting the request deletes its source
        // too.
        source->setParent(this);
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            // An update without a valid coordinate is ignored, and the request keeps waiting for a
            // later update, an error or the timer.
            if (info.isValid() && info.coordinate().isValid()) finish(positionOutcome(info));
        });
        connect(
            source, &QGeoPositionInfoSource::errorOccurred, this,
            [this, source](QGeoPositionInfoSource::Error error) { finish(errorOutcome(error, source->sourceName())); });
        // The source's own time-out answers first; this one covers a source that never answers.
        timer_.setSingleShot(true);
        // One second past the source's own limit: a 30000 ms request gets a 31000 ms backup timer.
        timer_.setInterval(timeoutMs + 1000);
        connect(&timer_, &QTimer::timeout, this,
                [this] { finish(failure(PositionOutcome::Kind::timedOut, "No position fix within the time-out.")); });
        timer_.start();
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        source->requestUpdate(timeoutMs);
    }

private:
    // Only the first call answers, because clearing done_ makes every later signal return early.
    // deleteLater defers the deletion to the event loop, so this object is still valid while
    // `done` runs.
    void finish(PositionOutcome outcome) {
        if (!done_) return;
        timer_.stop();
        auto done = std::exchange(done_, nullptr);
        deleteLater();
        done(std::move(outcome));
    }

    std::function<void(PositionOutcome)> done_;
    QTimer timer_;
};

// On a read failure it logs a warning and returns null, which callers treat as no source. The file
// is parented to the source, so it lives as long as the source reads from it.
QGeoPositionInfoSource* nmeaLogSource(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "The NMEA log" << path << "cannot be read:" << file->errorString();
        return nullptr;
    }
    // SimulationMode replays the log instead of treating it as a live receiver.
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    file->setParent(source);
    source->setDevice(file.release());
    return source;
}

}  // namespace

LinuxGeolocation::LinuxGeolocation() : LinuxGeolocation(&LinuxGeolocation::machineSource) {}

LinuxGeolocation::LinuxGeolocation(SourceFactory factory) : factory_(std::move(factory)) {}

QGeoPositionInfoSource* LinuxGeolocation::machineSource() {
    const QString nmeaLog = qEnvironmentVariable("VELMORANT_POSITION_NMEA");
    if (!nmeaLog.isEmpty()) return nmeaLogSource(nmeaLog);
    return QGeoPositionInfoSource::createDefaultSource(nullptr);
}

// Builds a source and destroys it at once, only to learn whether one can be made; an unreadable
// NMEA log therefore reports services as off.
bool LinuxGeolocation::isLocationServiceEnabled() {
    std::unique_ptr<QGeoPositionInfoSource> source(factory_());
    return source != nullptr;
}

engine::LocationPermission LinuxGeolocation::checkPermission() {
    // The desktop's location service decides per request; until it refuses one, reading is allowed.
    return engine::LocationPermission::whileInUse;
}

void LinuxGeolocation::requestPermission(std::function<void(engine::LocationPermission)> done) {
    // Answers synchronously, inside this call.
    done(checkPermission());
}

void LinuxGeolocation::currentPosition(engine::PositionRequest request, std::function<void(PositionOutcome)> done) {
    // Each request gets its own source, and ownership passes to PendingPosition.
    QGeoPositionInfoSource* source = factory_();
    if (!source) {
        done(failure(PositionOutcome::Kind::failed, "This machine has no position source."));
        return;
    }
    // Not held anywhere: the object deletes itself through finish, and its backup timer makes sure
    // finish runs even when the source never answers.
    new PendingPosition(source, request.timeoutMs, std::move(done));
}

}  // namespace velmorant::host
