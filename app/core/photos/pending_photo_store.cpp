/*
 * Keeps the pending-photo marker as compact JSON text under one preference key. write serialises
 * the marker's map, read parses the text back and validates it through PendingPhoto::fromJson, and
 * clear removes the key.
 */
#include "core/photos/pending_photo_store.h"

#include "core/platform/preference_store_provider.h"
#include "core/state/providers.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant {

PendingPhotoStore::PendingPhotoStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

Task<> PendingPhotoStore::write(PendingPhoto marker) const {
    // Copied into the frame so the preference store lives through the await.
    auto preferences = preferences_;
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(marker.toJson())).toJson(QJsonDocument::Compact));
    co_await preferences->setString(QString::fromLatin1(kKey), json);
}

Task<std::optional<PendingPhoto>> PendingPhotoStore::read() const {
    auto preferences = preferences_;
    const std::optional<QString> text = co_await preferences->getString(QString::fromLatin1(kKey));
    if (!text) co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Broken text, or JSON that is not an object such as an array, gives none and stays stored.
    if (error.error != QJsonParseError::NoError || !document.isObject()) co_return std::nullopt;
    co_return PendingPhoto::fromJson(document.object().toVariantMap());
}

Task<> PendingPhotoStore::clear() const {
    auto preferences = preferences_;
    co_await preferences->remove(QString::fromLatin1(kKey));
}

const Provider<std::shared_ptr<PendingPhotoStore>> pendingPhotoStoreProvider([](Ref& ref) {
    return std::make_shared<PendingPhotoStore>(ref.watch(preferenceStoreProvider));
});

}  // namespace velmorant
