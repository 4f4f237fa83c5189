// Build-time generator: turns the front-end output folder, app.json and the icons into one C++
// source that defines the asset table and shell::build_application_context().
//
//   gen_assets <dist-dir> <app.json> <icons-dir> <out.cpp>
//
// Everything the program needs at run time is baked in here, so the built host reads no file
// to start. The output is written to a temporary name and renamed, so an interrupted run never
// leaves a half-written source behind for the next build to compile.
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string brotli(const std::string& plain) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) size = plain.size() + 1024;  // max size is 0 only for absurdly large inputs
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

std::string script_hash(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

// A C++ string literal holding exactly these bytes. Octal escapes are always three digits so a
// following digit can never extend them; '?' is escaped against trigraph warnings.
std::string literal(std::string_view bytes, std::size_t wrap = 0) {
  std::string out = "\"";
  std::size_t col = 0;
  for (unsigned char c : bytes) {
    if (wrap && col >= wrap) {
      out += "\"\n\"";
      col = 0;
    }
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += static_cast<char>(c);
      col += 2;
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      col += 1;
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
      col += 4;
    }
  }
  out += '"';
  return out;
}

std::string str(const json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string())
    throw std::runtime_error(std::string("app.json: missing text \"") + key + "\"");
  return j[key].get<std::string>();
}

template <typename T>
T value_or(const json& j, const char* key, T fallback) {
  return j.contains(key) ? j[key].get<T>() : fallback;
}

// Decodes a PNG into 8-bit RGBA rows, top to bottom, without row padding.
std::vector<std::uint8_t> decode_rgba(const fs::path& png, int& width, int& height) {
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(png.c_str(), &err);
  if (!pb) {
    std::string msg = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    throw std::runtime_error("cannot decode " + png.string() + ": " + msg);
  }
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pb) ? g_object_ref(pb) : gdk_pixbuf_add_alpha(pb, FALSE, 0, 0, 0);
  g_object_unref(pb);
  width = gdk_pixbuf_get_width(rgba);
  height = gdk_pixbuf_get_height(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  const guint8* px = gdk_pixbuf_read_pixels(rgba);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    out.insert(out.end(), px + static_cast<std::size_t>(y) * stride,
               px + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(width) * 4);
  g_object_unref(rgba);
  return out;
}

struct Stream {
  std::string compressed;
};

void run(const fs::path& dist, const fs::path& app_json, const fs::path& icons, const fs::path& out_path) {
  // ---- assets ----
  if (!fs::is_directory(dist)) throw std::runtime_error("front-end folder not found: " + dist.string());
  std::map<std::string, fs::path> files;  // key -> file, ordered by key
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    files.emplace("/" + fs::relative(e.path(), dist).generic_string(), e.path());
  }
  // An empty folder means the front-end build did not run; a program without pages is no use.
  if (files.empty()) throw std::runtime_error("front-end folder is empty: " + dist.string());
  std::vector<std::string> streams;
  std::map<std::string, std::uint32_t> by_content;  // identical files share one stream
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  std::vector<std::string> hashes;
  std::size_t plain_total = 0;
  for (const auto& [key, path] : files) {
    std::string bytes = read_file(path);
    plain_total += bytes.size();
    auto [it, fresh] = by_content.emplace(bytes, static_cast<std::uint32_t>(streams.size()));
    if (fresh) streams.push_back(brotli(bytes));
    entries.emplace_back(key, it->second);
    if (key.size() >= 3 && key.compare(key.size() - 3, 3, ".js") == 0) hashes.push_back(script_hash(bytes));
  }

  // ---- configuration ----
  json cfg = json::parse(read_file(app_json));
  const json& app = cfg.at("app");
  const json& bundle = cfg.at("bundle");
  const json& pkg = cfg.at("package");

  std::map<std::string, std::vector<std::string>> grants;
  for (const auto& cap : app.at("security").at("capabilities")) {
    if (!value_or(cap, "local", true)) continue;  // remote capabilities grant nothing here
    auto windows = cap.at("windows").get<std::vector<std::string>>();
    if (windows.empty()) throw std::runtime_error("app.json: a capability names no window");
    for (const auto& perm : cap.at("permissions")) {
      auto& row = grants[perm.get<std::string>()];
      for (const auto& w : windows)
        if (std::find(row.begin(), row.end(), w) == row.end()) row.push_back(w);
    }
  }

  int iw = 0, ih = 0;
  fs::path icon_file = icons / fs::path(str(bundle, "defaultWindowIcon")).filename();
  std::vector<std::uint8_t> icon = decode_rgba(icon_file, iw, ih);

  // ---- emit ----
  std::ostringstream o;
  o << "// Generated by gen_assets from the front-end build, app.json and the icons. Do not edit.\n"
    << "#include <iterator>\n#include <string>\n#include <string_view>\n\n"
    << "#include \"shell/config_checks.hpp\"\n#include \"shell/context.hpp\"\n\n"
    << "using namespace std::string_view_literals;\n\n"
    << "namespace shell {\nnamespace {\n\n";
  o << "// " << entries.size() << " files, " << plain_total << " bytes plain, " << streams.size() << " streams\n";
  o << "const std::string_view kStreams[] = {\n";
  for (std::size_t i = 0; i < streams.size(); ++i) o << "  /* " << i << " */ " << literal(streams[i], 96) << "sv,\n";
  o << "};\n\n";
  o << "const AssetEntry kEntries[] = {\n";
  for (const auto& [key, s] : entries) o << "  {" << literal(key) << "sv, " << s << "},\n";
  o << "};\n\n";

  o << "const std::uint8_t kDefaultIcon[] = {";
  for (std::size_t i = 0; i < icon.size(); ++i) o << (i % 16 ? " " : "\n  ") << int(icon[i]) << ",";
  o << "\n};\n\n";

  o << "}  // namespace\n\n";

  o << "ApplicationContext build_application_context() {\n"
    << "  static const AssetTable table(kEntries, std::size(kEntries), kStreams, std::size(kStreams));\n"
    << "  ApplicationContext c;\n"
    << "  c.product_name = " << literal(str(cfg, "productName")) << ";\n"
    << "  c.version = checked_version(" << literal(str(cfg, "version")) << ");\n"
    << "  c.identifier = " << literal(str(cfg, "identifier")) << ";\n";
  for (const auto& w : app.at("windows")) {
    o << "  {\n    WindowConfig w;\n"
      << "    w.label = " << literal(str(w, "label")) << ";\n"
      << "    w.url = " << literal(value_or<std::string>(w, "url", "index.html")) << ";\n"
      << "    w.title = " << literal(value_or<std::string>(w, "title", "")) << ";\n"
      << "    w.width = " << json(value_or(w, "width", 800.0)).dump() << ";\n"
      << "    w.height = " << json(value_or(w, "height", 600.0)).dump() << ";\n"
      << "    w.create = " << (value_or(w, "create", true) ? "true" : "false") << ";\n"
      << "    w.devtools = " << (value_or(w, "devtools", false) ? "true" : "false") << ";\n"
      << "    w.resizable = " << (value_or(w, "resizable", true) ? "true" : "false") << ";\n"
      << "    w.fullscreen = " << (value_or(w, "fullscreen", false) ? "true" : "false") << ";\n"
      << "    w.focused = " << (value_or(w, "focus", true) ? "true" : "false") << ";\n"
      << "    w.visible = " << (value_or(w, "visible", true) ? "true" : "false") << ";\n"
      << "    w.decorations = " << (value_or(w, "decorations", true) ? "true" : "false") << ";\n"
      << "    w.centered = " << (value_or(w, "center", false) ? "true" : "false") << ";\n"
      << "    w.maximizable = " << (value_or(w, "maximizable", true) ? "true" : "false") << ";\n"
      << "    w.minimizable = " << (value_or(w, "minimizable", true) ? "true" : "false") << ";\n"
      << "    w.closable = " << (value_or(w, "closable", true) ? "true" : "false") << ";\n"
      << "    w.maximized = " << (value_or(w, "maximized", false) ? "true" : "false") << ";\n"
      << "    w.shadow = " << (value_or(w, "shadow", true) ? "true" : "false") << ";\n"
      << "    w.transparent = " << (value_or(w, "transparent", false) ? "true" : "false") << ";\n"
      << "    w.drag_drop = " << (value_or(w, "dragDropEnabled", true) ? "true" : "false") << ";\n"
      << "    w.zoom_hotkeys = " << (value_or(w, "zoomHotkeysEnabled", false) ? "true" : "false") << ";\n"
      << "    c.windows.push_back(std::move(w));\n  }\n";
  }
  o << "  c.package.name = " << literal(str(pkg, "name")) << ";\n"
    << "  c.package.version = c.version;\n"
    << "  c.package.authors = " << literal(value_or<std::string>(pkg, "authors", "")) << ";\n"
    << "  c.package.description = " << literal(value_or<std::string>(pkg, "description", "")) << ";\n"
    << "  c.package.package_name = " << literal(str(pkg, "name")) << ";\n"
    << "  c.default_window_icon.width = " << iw << ";\n"
    << "  c.default_window_icon.height = " << ih << ";\n"
    << "  c.default_window_icon.rgba.assign(std::begin(kDefaultIcon), std::end(kDefaultIcon));\n"
    << "  c.assets = &table;\n";
  for (const auto& h : hashes) o << "  c.script_hashes.push_back(" << literal(h) << ");\n";

  // Rows go out as data and are filled in by a loop: one push_back per row in the function
  // body costs the compiler far more time than the whole asset table.
  if (grants.empty()) throw std::runtime_error("app.json grants no operation");
  std::vector<std::string> patterns;
  for (const auto& [op, ws] : grants)
    for (const auto& w : ws)
      if (std::find(patterns.begin(), patterns.end(), w) == patterns.end()) patterns.push_back(w);
  o << "  static constexpr std::string_view patterns[] = {";
  for (const auto& p : patterns) o << literal(p) << "sv, ";
  o << "};\n";
  o << "  std::vector<std::string> checked;\n"
    << "  for (auto p : patterns) checked.push_back(checked_label_pattern(p));\n";
  o << "  struct Row { std::string_view operation; unsigned first, count; };\n"
    << "  static constexpr unsigned row_patterns[] = {";
  std::size_t at = 0;
  std::ostringstream rows;
  for (const auto& [op, ws] : grants) {  // std::map: already sorted by operation
    rows << "    {" << literal(op) << "sv, " << at << ", " << ws.size() << "},\n";
    for (const auto& w : ws) {
      o << (std::find(patterns.begin(), patterns.end(), w) - patterns.begin()) << ", ";
      ++at;
    }
  }
  o << "};\n"
    << "  static constexpr Row rows[] = {\n"
    << rows.str() << "  };\n"
    << "  c.grants.reserve(std::size(rows));\n"
    << "  for (const auto& r : rows) {\n"
    << "    CapabilityGrant g{std::string(r.operation), {}};\n"
    << "    for (unsigned i = 0; i < r.count; ++i) g.windows.push_back(checked[row_patterns[r.first + i]]);\n"
    << "    c.grants.push_back(std::move(g));\n"
    << "  }\n";

  const json& build = cfg.at("build");
  o << "  c.build.dev_url = checked_dev_url(" << literal(str(build, "devUrl")) << ");\n"
    << "  c.build.frontend_dist = " << literal(str(build, "frontendDist")) << ";\n";
  for (const auto& i : bundle.at("icon")) o << "  c.build.icons.push_back(" << literal(i.get<std::string>()) << ");\n";
  o << "  return c;\n}\n\n}  // namespace shell\n";

  fs::create_directories(out_path.parent_path());
  fs::path tmp = out_path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << o.str();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, out_path);
  std::cout << "gen_assets: " << entries.size() << " entries, " << streams.size() << " streams, " << plain_total
            << " bytes plain, " << hashes.size() << " scripts, " << grants.size() << " grants\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: gen_assets <dist-dir> <app.json> <icons-dir> <out.cpp>\n";
    return 2;
  }
  try {
    run(argv[1], argv[2], argv[3], argv[4]);
  } catch (const std::exception& e) {
    std::cerr << "gen_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
