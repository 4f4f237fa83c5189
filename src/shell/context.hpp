#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shell {

struct WindowConfig {
  std::string label;
  std::string url;  // application page, e.g. "index.html"
  std::string title;
  double width = 0;
  double height = 0;
  bool create = true;
  bool devtools = false;
  bool resizable = true;
  bool fullscreen = false;
  bool focused = true;
  bool visible = true;
  bool decorations = true;
  bool centered = false;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool maximized = false;
  bool shadow = true;
  bool transparent = false;
  bool drag_drop = true;  // the shell handles files dropped on the window
  bool zoom_hotkeys = false;
};

// One row of the grant table: an operation ("plugin:sql|execute") and the window-label
// patterns that may call it from the application's own pages.
struct CapabilityGrant {
  std::string operation;
  std::vector<std::string> windows;
};

struct PackageRecord {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit RGBA, rows top to bottom
};

struct AssetEntry {
  std::string_view key;  // "/assets/main-xxxx.js"
  std::uint32_t stream;  // index into the stream list (identical files share one)
};

// The embedded front-end: keys to Brotli streams. Read-only after start-up.
class AssetTable {
 public:
  // Keys must be unique; entries need not be sorted.
  AssetTable(const AssetEntry* entries, std::size_t count, const std::string_view* streams, std::size_t stream_count);
  std::size_t size() const { return count_; }
  std::size_t stream_count() const { return stream_count_; }
  // The plain bytes of the entry, decompressed for this request; none when there is no such
  // key or its stream does not decompress.
  std::optional<std::string> get(std::string_view key) const;
  std::vector<std::string_view> keys() const;

 private:
  const AssetEntry* entries_;
  std::size_t count_;
  const std::string_view* streams_;
  std::size_t stream_count_;
  std::unordered_map<std::string_view, std::uint32_t> index_;  // key -> entry
};

struct ResolvedAsset {
  std::string key;  // the entry that answered
  std::string bytes;
  std::string content_type;
};

// Answers a page request path (no query, no fragment) with the lookup order and fallback to
// index.html; none when even index.html is missing.
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path);
std::string content_type_for(std::string_view key);

// Settings that only the build uses; carried for completeness, read by nothing at run time.
struct BuildSettings {
  std::string dev_url;             // "http://localhost:1420/"
  std::string frontend_dist;       // "../dist"
  std::vector<std::string> icons;  // packaging icons, in their configured order
};

struct ApplicationContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  PackageRecord package;
  Icon default_window_icon;
  const AssetTable* assets = nullptr;
  std::vector<std::string> script_hashes;  // "'sha256-...'" per script module, by path
  std::vector<CapabilityGrant> grants;     // sorted by operation
  BuildSettings build;
};

// Built once, on the context thread; the same content every time.
ApplicationContext build_application_context();

}  // namespace shell
