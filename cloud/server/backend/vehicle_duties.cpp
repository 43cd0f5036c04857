/*
 * Duty handlers that turn one document change into the writes of a CommitRequest; an empty request
 * means nothing to commit. They read current documents through the context's reader and return
 * writes that touch only their own fields. Writes to a vehicle carry the updateTime read as a
 * precondition, so a vehicle changed after it was read fails that write instead of being
 * overwritten with a stale result.
 */
#include "backend/vehicle_duties.h"

#include "backend/document_fields.h"
#include "backend/next_service.h"
#include "documents/store_service.h"

#include <cmath>

namespace velmorant::server {
namespace {

using store::FieldPath;
using store::Map;
using store::ResourcePath;
using store::Value;
using store::Write;

// Null and absent are the same next service.
bool sameNextService(const Value* stored, const Value& computed) {
    // An absent or null stored value matches only a null result, so a vehicle without a next
    // service and a null result gives no write.
    if (!stored || stored->isNull()) return computed.isNull();
    return store::identical(*stored, computed);
}

// The write that brings a vehicle's "nextService" up to date, or none when it already is. It
// applies only to the version read, so a vehicle changed meanwhile is worked out again.
std::optional<Write> nextServiceWrite(store::DocumentReader& reader, const store::Document& vehicle) {
    Value computed = nextServiceOf(reader, vehicle.fields);
    if (sameNextService(fieldOf(vehicle, "nextService"), computed)) return std::nullopt;
    // The mask holds only "nextService", so no other vehicle field is touched.
    Write write = Write::update(vehicle.path, Map{{"nextService", std::move(computed)}}, {FieldPath({"nextService"})});
    write.precondition.updateTime = vehicle.updateTime;
    return write;
}

}  // namespace

store::CommitRequest countNewVehicle(const store::DutyContext& context) {
    // A deleted document, or one without a dealershipId, counts nothing.
    if (!context.after) return {};
    const std::string dealershipId = textOf(*context.after, "dealershipId");
    if (dealershipId.empty()) return {};
    ResourcePath dealership;
    // An id that does not parse as a document id is dropped rather than failing the duty.
    try {
        dealership = ResourcePath::parse("dealerships").child(dealershipId);
    } catch (const std::exception&) {
        return {};
    }
    // A dealership that does not exist gets no count.
    if (!context.reader.get(dealership)) return {};
    // No fields and an empty mask: the write is only the increment of "vehicleCount".
    Write count = Write::update(dealership, {}, {});
    count.transforms.push_back({FieldPath({"vehicleCount"}), store::TransformKind::increment, Value(1)});
    return {{std::move(count)}, {}};
}

store::CommitRequest applyOdometerLog(const store::DutyContext& context) {
    if (!context.after) return {};
    const auto km = wholeNumber(fieldOf(*context.after, "km"));
    // The log's parent is its "odometerLogs" collection, whose parent is the vehicle.
    const ResourcePath vehiclePath = context.path.parent().parent();
    const auto vehicle = context.reader.get(vehiclePath);
    if (!km || !vehicle) return {};
    // A vehicle without a whole "currentKm" counts as 0. With currentKm 12000, a log of 11950
    // writes nothing, and one of 12000 or more becomes the new mileage.
    if (*km < wholeNumber(fieldOf(*vehicle, "currentKm")).value_or(0)) return {};  // kept in the history only
    const Value* createdAt = fieldOf(*context.after, "createdAt");
    // A "createdAt" that is not a timestamp falls back to the commit time of the change.
    const Value at = createdAt && createdAt->kind() == Value::Kind::timestamp ? *createdAt : Value(context.commitTime);
    Write write = Write::update(vehiclePath, Map{{"currentKm", *km}, {"currentKmAt", at}},
                                {FieldPath({"currentKm"}), FieldPath({"currentKmAt"})});
    write.precondition.updateTime = vehicle->updateTime;
    write.transforms.push_back({FieldPath({"updatedAt"}), store::TransformKind::serverTimestamp, Value()});
    return {{std::move(write)}, {}};
}

store::CommitRequest refreshVehicleNextService(const store::DutyContext& context) {
    if (!context.after) return {};
    // A creation always counts as changed; on updates the loop stops at the first input whose
    // value differs.
    bool changed = !context.before;
    for (const char* key : kNextServiceInputs) {
        if (changed) break;
        changed = !sameValue(fieldOf(*context.before, key), fieldOf(*context.after, key));
    }
    if (!changed) return {};
    const auto vehicle = context.reader.get(context.path);  // as it is now, not as that commit left it
    if (!vehicle) return {};
    if (auto write = nextServiceWrite(context.reader, *vehicle)) return {{std::move(*write)}, {}};
    return {};
}

// Vehicles of the plan's dealership assigned to the plan, both ids taken from the plan's path.
store::CommitRequest refreshPlanVehicles(StoreService& documents, const store::DutyContext& context,
                                         std::size_t writesPerCommit) {
    store::Query query;
    query.collection = ResourcePath::parse("vehicles");
    query.filters.push_back(
        {FieldPath({"dealershipId"}), store::FilterOp::equal, Value(context.parameters.at("dealershipId"))});
    query.filters.push_back(
        {FieldPath({"maintenancePlanId"}), store::FilterOp::equal, Value(context.parameters.at("planId"))});

    std::vector<Write> batch;
    for (const store::Document& vehicle : documents.store().runQuery(query)) {
        // The stored value is compared against the current plan through the context's reader;
        // vehicles already right are skipped, so they use up none of the batch.
        auto write = nextServiceWrite(context.reader, vehicle);
        if (!write) continue;
        // Checked only when one more write is needed, so moreToDo is set only when at least one
        // vehicle beyond the batch differs: with writesPerCommit 100 and exactly 100 differing,
        // all are written and no rerun is asked for.
        if (batch.size() == writesPerCommit) {
            context.moreToDo = true;
            break;
        }
        batch.push_back(std::move(*write));
    }
    return {std::move(batch), {}};
}

}  // namespace velmorant::server
