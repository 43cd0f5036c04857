// The one symbol app.so exports to the engine.

#include "bootstrap.h"
#include "core/platform/engine_binding.h"
#include "core/utils/guarded.h"
#include "velmorant/engine/app_entry.h"

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int velmorant_app_entry(const VelmorantHostContext* context) {
    // A null context or a different ABI version is refused with 1 before the engine is bound or
    // anything is started.
    if (!context || context->abiVersion != VELMORANT_APP_ABI_VERSION) {
        std::fprintf(stderr, "app.so: the engine speaks another entry version\n");
        return 1;
    }
    // The binding is attached before main() is spawned. A return of 0 means only that main was
    // started, not that it finished.
    velmorant::EngineBinding::attach(*context);
    velmorant::spawn(velmorant::main());
    return 0;
}
