#pragma once
#include <array>
#include <string_view>

namespace velmorant::engine::plugins {

// Names under which the host publishes the platform services the application reaches.
inline constexpr std::string_view kCloudStore = "cloud_store";
inline constexpr std::string_view kFileDialog = "file_dialog";
inline constexpr std::string_view kAppAttestation = "app_attestation";
inline constexpr std::string_view kAuthentication = "authentication";
inline constexpr std::string_view kCloudCore = "cloud_core";
inline constexpr std::string_view kStorage = "storage";
inline constexpr std::string_view kGeolocation = "geolocation";
inline constexpr std::string_view kUrlLauncher = "url_launcher";

// Every host registers its plugins once, in this order.
inline constexpr std::array<std::string_view, 8> kRegistrationOrder = {
    kCloudStore, kFileDialog, kAppAttestation, kAuthentication, kCloudCore, kStorage, kGeolocation, kUrlLauncher,
};

}  // namespace velmorant::engine::plugins
