#pragma once

namespace velmorant {

// Build-time switches that select platform-dependent services.
struct PlatformCapabilities {
    bool supportsMobilePush = false;         // mobile push, else the desktop alert service
    bool hasCamera = false;                  // photo source sheet offers the camera
    bool supportsLostPhotoRecovery = false;  // recover a photo picked just before the app closed
    bool supportsGoogleSignIn = false;
    bool supportsPhoneSignIn = false;
    bool supportsCrashReporting = false;  // crash-reporting service, else the crash log file
    bool supportsCallableSdk = false;     // platform server-function client, else plain HTTP
    bool compressInProcess = true;        // photos re-encoded in process

    bool operator==(const PlatformCapabilities&) const = default;
};

// The switches of this desktop build: only in-process compression is on.
inline constexpr PlatformCapabilities kBuildCapabilities{};

}  // namespace velmorant
