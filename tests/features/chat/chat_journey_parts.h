#pragma once
// What the chat journeys share: the file dialog's stand-in, the overrides a person's client gets, a
// stored document's field, and the conversation of an order on the owner's vehicle.
#include "cloud/wait_task.h"
#include "core/photos/platform_image_picker.h"
#include "core/shell/shell_seams.h"
#include "core/state/providers.h"
#include "features/chat/data/chat_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/journey_fixture.h"

#include <velmorant/store/document.h>

#include <memory>
#include <optional>
#include <vector>

namespace velmorant::testing {

// The file dialog's stand-in: hands back the file the test chose.
class ChosenFilePicker final : public PlatformImagePicker {
public:
    std::optional<QString> picked;
    Task<std::optional<QString>> pickImage(ImagePickRequest) override { co_return picked; }
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

// A person's client wired as the root scope wires it (the unread total included), picking `picker`'s files.
inline std::vector<ProviderOverride> chatClientOverrides(const std::shared_ptr<ChosenFilePicker>& picker) {
    return {platformImagePickerProvider.overrideWithValue(std::static_pointer_cast<PlatformImagePicker>(picker)),
            unreadTotalSeamProvider.overrideWith([](Ref& ref) { return ref.watch(unreadTotalProvider); })};
}

// A field of a stored document; null when it has none.
inline const store::Value* field(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    return found == document.fields.end() ? nullptr : &found->second;
}

// The owner's vehicle "v1", and an order `staff` opens on it, which brings its conversation: the
// conversation's id, empty when none came.
inline QString orderConversation(JourneyService& journey, JourneyClient& staff, const QString& dealershipId,
                                 const QString& ownerUid, const QString& problem) {
    const store::Map vehicle{{"dealershipId", dealershipId.toStdString()},
                             {"plate", "ABC123"},
                             {"brand", "Toyota"},
                             {"model", "Corolla"},
                             {"currentKm", std::int64_t{40'000}},
                             {"ownerUid", ownerUid.toStdString()},
                             {"ownerName", "Ana Ruiz"}};
    journey.write({store::Write::set(store::ResourcePath::parseDocument("vehicles/v1"), vehicle)});
    const QVariantMap data{{"dealershipId", dealershipId}, {"plate", "ABC123"},   {"brand", "Toyota"},
                           {"model", "Corolla"},           {"currentKm", 40'000}, {"ownerUid", ownerUid},
                           {"ownerName", "Ana Ruiz"}};
    const std::optional<QString> order =
        waitTask(staff.container->notifier(serviceOrderControllerProvider)
                     .create(problem, 40'100, std::nullopt, std::nullopt, Vehicle::fromDoc("v1", data)));
    if (!order) return {};
    const QString path = "serviceOrders/" + *order;
    const auto hasChat = [&] {
        const std::optional<store::Document> stored = journey.stored(path);
        return journey.service().dutiesDone() && stored && stored->fields.contains("chatId");
    };
    if (!QTest::qWaitFor(hasChat, 30000)) return {};
    return QString::fromStdString(field(*journey.stored(path), "chatId")->asString());
}

}  // namespace velmorant::testing
