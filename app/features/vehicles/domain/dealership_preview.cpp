/*
 * Builds a dealership preview from the map a code lookup returns, prints it field by field, and
 * hashes it in a way that agrees with its defaulted equality.
 */
#include "features/vehicles/domain/dealership_preview.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "features/vehicles/domain/record_hash.h"

namespace velmorant {

DealershipPreview DealershipPreview::fromMap(const QVariantMap& map) {
    const FieldReader read(map, QStringLiteral("DealershipPreview"));
    return {read.text("dealershipId"), read.text("name"), read.optionalText("logoUrl"), read.optionalText("phone"),
            read.optionalText("address")};
}

QString DealershipPreview::toString() const {
    return RecordText("DealershipPreview")
        .field("dealershipId", dealershipId)
        .field("name", name)
        .field("logoUrl", logoUrl)
        .field("phone", phone)
        .field("address", address)
        .toString();
}

// Every field that operator== compares goes into the hash, so equal previews hash alike. Each
// optional adds 0 when absent and a seeded hash of its value when present.
size_t qHash(const DealershipPreview& p, size_t seed) {
    return qHashMulti(seed, p.dealershipId, p.name, optionalHash(p.logoUrl), optionalHash(p.phone),
                      optionalHash(p.address));
}

}  // namespace velmorant
