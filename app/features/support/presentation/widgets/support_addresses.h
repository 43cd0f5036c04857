#pragma once
// The addresses the support inbox opens outside the app: a requester's position on a map and their
// phone number, and how a position reads on screen.

#include "core/utils/task.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace velmorant {

class UrlLauncherService;

// Latitude and longitude with five decimals each and a "." in every language: "19.43261, -99.13321".
QString coordinatesText(double latitude, double longitude);
// The position in map addresses: each number in its shortest decimal form, a whole one keeping
// ".0" ("19.5,-99.0").
QString mapPositionText(double latitude, double longitude);
// "geo:<position>?q=<position>".
QUrl geoAddress(double latitude, double longitude);
// The web map's search page for the position, for machines without a map application.
QUrl webMapAddress(double latitude, double longitude);
// "tel:" with the phone's leading "+" (when it has one) and then its digits only; none when the
// phone has no digit.
std::optional<QUrl> telAddress(const QString& phone);

// Opens the position in a map application, else the web map in the browser; false when neither
// opened.
Task<bool> openMap(std::shared_ptr<UrlLauncherService> launcher, double latitude, double longitude);

}  // namespace velmorant
