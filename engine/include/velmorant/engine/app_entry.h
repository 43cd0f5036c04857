#pragma once
// The one entry that app.so exports. Plain C so a host never needs the application's headers.

#ifdef __cplusplus
extern "C" {
#endif

#define VELMORANT_APP_ENTRY_SYMBOL "velmorant_app_entry"
#define VELMORANT_APP_ABI_VERSION 1

struct VelmorantPluginDirectory;

// What the engine hands the application. Pointers stay valid for the whole run.
struct VelmorantHostContext {
    int abiVersion;                                  // VELMORANT_APP_ABI_VERSION
    void* qmlEngine;                                 // the engine's QQmlEngine
    void* window;                                    // the QQuickWindow the application draws into
    const struct VelmorantPluginDirectory* plugins;  // implementations published by the native plugins
    const char* const* arguments;                    // UTF-8 entry arguments
    int argumentCount;
};

// Runs the application's "main". Returns 0 when it started.
typedef int (*VelmorantAppEntry)(const struct VelmorantHostContext* context);

#ifdef __cplusplus
}
#endif
