// A request path under the application's scheme, as the web view hands it to the asset server:
// the answer is always an entry of the table, with that entry's bytes and type.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/asset_table_fixture.hpp"
#include "shell/context.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

const shell::AssetTable& table() {
  static testing_assets::TableBuilder builder;
  static const std::unique_ptr<shell::AssetTable> built = [] {
    builder.file("/index.html", "controller page");
    builder.file("/viewer.html", "display page");
    builder.file("/assets/main-Co7pzQyP.js", "export {};");
    builder.file("/docs/index.html", "docs page");
    builder.file("/fonts/pasti-font/misc/Read me.txt", "read me");
    builder.entry("/broken.html", builder.stream_raw("\x1b\xff\xff\xff not brotli"));
    return builder.build();
  }();
  return *built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto asset = shell::resolve_asset(table(), path);
  require(asset.has_value());  // index.html answers whatever is asked
  const auto bytes = table().get(asset->key);
  require(bytes && *bytes == asset->bytes);
  require(asset->content_type == shell::content_type_for(asset->key));

  const std::string type = shell::content_type_for(path);
  require(!type.empty() && type.find('/') != std::string::npos);
  return 0;
}
