#include "core/platform/app_folders.h"

#include "velmorant/engine/single_instance.h"

namespace velmorant {

QString applicationSupportDirectory() {
    // The engine's folder: the one the single running instance is claimed for.
    return QString::fromStdU16String(engine::perUserApplicationFolder().u16string());
}

}  // namespace velmorant
