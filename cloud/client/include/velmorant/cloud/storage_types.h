#pragma once
// What file storage keeps beside a file's bytes.

#include <QDateTime>
#include <QMap>
#include <QString>

namespace velmorant::cloud {

// Sent with an upload.
struct SettableMetadata {
    QString contentType;                    // required by the service ("image/jpeg")
    QMap<QString, QString> customMetadata;  // at most 50 entries, 8 KiB as JSON
};

// The stored file's metadata, as the service answers an upload or a metadata request.
struct FullMetadata {
    QString fullPath;  // "dealerships/d1/chats/c1/4f7c.jpg"
    QString name;      // the last segment: "4f7c.jpg"
    QString bucket;
    QString contentType;
    qint64 size = 0;
    QDateTime timeCreated;  // UTC
    QDateTime updated;      // UTC
    QMap<QString, QString> customMetadata;
};

}  // namespace velmorant::cloud
