#pragma once
// The application's router notifier and router (defined with the session's providers, which fix
// their construction order), following the session the shells see.
#include "core/router/app_router_providers.h"
