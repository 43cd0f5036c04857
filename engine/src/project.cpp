/*
 * Lays out a project under one data folder: assets, ICU data and the application library sit side
 * by side inside it.
 */
#include "velmorant/engine/engine.h"

namespace velmorant::engine {

Project projectFromDataFolder(const std::filesystem::path& dataFolder) {
    Project project;
    project.assetsPath = dataFolder / std::filesystem::path(kAssetsFolderName);
    project.icuDataPath = dataFolder / std::filesystem::path(kIcuDataFileName);
    project.aotLibraryPath = dataFolder / std::filesystem::path(kApplicationFileName);
    return project;
}

}  // namespace velmorant::engine
