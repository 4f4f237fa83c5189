/*
 * Serves the application's own scheme from the embedded asset table. serve_assets registers
 * on_scheme_request with the web context and marks the scheme secure and CORS-enabled. Each
 * request then resolves its path against the table and finishes either with a not-found error or
 * with a 200 response that streams the asset's bytes under its content type.
 */
#include "shell/gtk/scheme.hpp"

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/gobject.hpp"

namespace shell::gtk {

namespace {

// A null table, or a path the table cannot resolve, fails the request with G_IO_ERROR_NOT_FOUND. A
// null path is looked up, and reported, as an empty string.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const AssetTable*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ResolvedAsset> asset;
  if (assets) asset = resolve_asset(*assets, path ? path : "");
  if (!asset) {
    const Owned<GError, g_error_free> err(
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no asset for %s", path ? path : ""));
    webkit_uri_scheme_request_finish_error(request, err.get());
    return;
  }
  // The stream reads the decompressed bytes in place; they go when the stream is done with them.
  auto* bytes = new std::string(std::move(asset->bytes));
  const Owned<GBytes, g_bytes_unref> body(g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  const auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_app_uri(const char* uri) { return uri && g_str_has_prefix(uri, kOrigin); }

void serve_assets(WebKitWebContext* context, const AssetTable* assets) {
  // The table is read-only and outlives the web context.
  webkit_web_context_register_uri_scheme(context, kScheme, &on_scheme_request, const_cast<AssetTable*>(assets),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace shell::gtk
