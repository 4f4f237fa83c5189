#pragma once
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace shell::gtk {

// The application's own origin: pages served from the embedded asset table.
inline constexpr const char* kScheme = "plexadrome";
inline constexpr const char* kOrigin = "plexadrome://localhost/";

bool is_app_uri(const char* uri);

// Serves the asset table (none: every request fails) under the scheme, registered as secure and
// CORS-enabled so that ES module scripts load.
void serve_assets(WebKitWebContext* context, const AssetTable* assets);

}  // namespace shell::gtk
