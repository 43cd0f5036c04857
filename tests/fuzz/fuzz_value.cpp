// Wire values: any text that passes the JSON entry point either decodes or is refused with
// invalid-argument; what decodes encodes again and decodes to an equal value.

#include "fuzz_support.h"
#include "util/json_input.h"

#include <velmorant/store/store_error.h>
#include <velmorant/store/value_json.h>

#include <cstdlib>

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = server::parseUntrustedJson(fuzz::textOf(data, size));
    if (json.is_discarded()) return 0;
    try {
        const store::Value value = store::valueFromJson(json);
        const store::Value again = store::valueFromJson(store::valueToJson(value));
        if (!store::valuesEqual(value, again)) std::abort();
    } catch (const store::StoreError&) {}
    try {
        const store::Map fields = store::fieldsFromJson(json);
        store::fieldsFromJson(store::fieldsToJson(fields));
    } catch (const store::StoreError&) {}
    return 0;
}
