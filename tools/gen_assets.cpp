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

// A PNG as 8-bit RGBA rows, top to bottom, without row padding.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

IconPixels decode_rgba(const fs::path& png) {
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(png.c_str(), &err);
  if (!pb) {
    std::string msg = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    throw std::runtime_error("cannot decode " + png.string() + ": " + msg);
  }
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pb) ? g_object_ref(pb) : gdk_pixbuf_add_alpha(pb, FALSE, 0, 0, 0);
  g_object_unref(pb);
  IconPixels out;
  out.width = gdk_pixbuf_get_width(rgba);
  out.height = gdk_pixbuf_get_height(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  const guint8* px = gdk_pixbuf_read_pixels(rgba);
  out.rgba.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    out.rgba.insert(out.rgba.end(), px + static_cast<std::size_t>(y) * stride,
                    px + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(out.width) * 4);
  g_object_unref(rgba);
  return out;
}

// The front-end folder as the table holds it: entries by key, each naming its stream.
struct Assets {
  std::vector<std::pair<std::string, std::uint32_t>> entries;  // ordered by key
  std::vector<std::string> streams;                            // Brotli, one per distinct content
  std::vector<std::string> script_hashes;                      // one per script module, by key
  std::size_t plain_total = 0;
};

Assets read_assets(const fs::path& dist) {
  if (!fs::is_directory(dist)) throw std::runtime_error("front-end folder not found: " + dist.string());
  std::map<std::string, fs::path> files;  // key -> file, ordered by key
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    files.emplace("/" + fs::relative(e.path(), dist).generic_string(), e.path());
  }
  // An empty folder means the front-end build did not run; a program without pages is no use.
  if (files.empty()) throw std::runtime_error("front-end folder is empty: " + dist.string());
  Assets out;
  std::map<std::string, std::uint32_t> by_content;  // identical files share one stream
  for (const auto& [key, path] : files) {
    std::string bytes = read_file(path);
    out.plain_total += bytes.size();
    auto [it, fresh] = by_content.emplace(bytes, static_cast<std::uint32_t>(out.streams.size()));
    if (fresh) out.streams.push_back(brotli(bytes));
    out.entries.emplace_back(key, it->second);
    if (key.size() >= 3 && key.compare(key.size() - 3, 3, ".js") == 0) out.script_hashes.push_back(script_hash(bytes));
  }
  return out;
}

// Operation -> the window patterns granted it, from the local capabilities; sorted by operation.
using Grants = std::map<std::string, std::vector<std::string>>;

Grants read_grants(const json& app) {
  Grants grants;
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
  if (grants.empty()) throw std::runtime_error("app.json grants no operation");
  return grants;
}

void emit_tables(std::ostream& o, const Assets& assets, const IconPixels& icon) {
  o << "// " << assets.entries.size() << " files, " << assets.plain_total << " bytes plain, " << assets.streams.size()
    << " streams\n";
  o << "const std::string_view kStreams[] = {\n";
  for (std::size_t i = 0; i < assets.streams.size(); ++i)
    o << "  /* " << i << " */ " << literal(assets.streams[i], 96) << "sv,\n";
  o << "};\n\n";
  o << "const AssetEntry kEntries[] = {\n";
  for (const auto& [key, s] : assets.entries) o << "  {" << literal(key) << "sv, " << s << "},\n";
  o << "};\n\n";

  o << "const std::uint8_t kDefaultIcon[] = {";
  for (std::size_t i = 0; i < icon.rgba.size(); ++i) o << (i % 16 ? " " : "\n  ") << int(icon.rgba[i]) << ",";
  o << "\n};\n\n";
}

const char* flag(const json& j, const char* key, bool fallback) {
  return value_or(j, key, fallback) ? "true" : "false";
}

void emit_window(std::ostream& o, const json& w) {
  o << "  {\n    WindowConfig w;\n"
    << "    w.label = " << literal(str(w, "label")) << ";\n"
    << "    w.url = " << literal(value_or<std::string>(w, "url", "index.html")) << ";\n"
    << "    w.title = " << literal(value_or<std::string>(w, "title", "")) << ";\n"
    << "    w.width = " << json(value_or(w, "width", 800.0)).dump() << ";\n"
    << "    w.height = " << json(value_or(w, "height", 600.0)).dump() << ";\n"
    << "    w.create = " << flag(w, "create", true) << ";\n"
    << "    w.devtools = " << flag(w, "devtools", false) << ";\n"
    << "    w.resizable = " << flag(w, "resizable", true) << ";\n"
    << "    w.fullscreen = " << flag(w, "fullscreen", false) << ";\n"
    << "    w.focused = " << flag(w, "focus", true) << ";\n"
    << "    w.visible = " << flag(w, "visible", true) << ";\n"
    << "    w.decorations = " << flag(w, "decorations", true) << ";\n"
    << "    w.centered = " << flag(w, "center", false) << ";\n"
    << "    w.maximizable = " << flag(w, "maximizable", true) << ";\n"
    << "    w.minimizable = " << flag(w, "minimizable", true) << ";\n"
    << "    w.closable = " << flag(w, "closable", true) << ";\n"
    << "    w.maximized = " << flag(w, "maximized", false) << ";\n"
    << "    w.shadow = " << flag(w, "shadow", true) << ";\n"
    << "    w.transparent = " << flag(w, "transparent", false) << ";\n"
    << "    w.drag_drop = " << flag(w, "dragDropEnabled", true) << ";\n"
    << "    w.zoom_hotkeys = " << flag(w, "zoomHotkeysEnabled", false) << ";\n"
    << "    c.windows.push_back(std::move(w));\n  }\n";
}

// Rows go out as data and are filled in by a loop: one push_back per row in the function body
// costs the compiler far more time than the whole asset table.
void emit_grants(std::ostream& o, const Grants& grants) {
  std::vector<std::string> patterns;
  for (const auto& [op, ws] : grants)
    for (const auto& w : ws)
      if (std::find(patterns.begin(), patterns.end(), w) == patterns.end()) patterns.push_back(w);
  o << "  static constexpr std::string_view kPatterns[] = {";
  for (const auto& p : patterns) o << literal(p) << "sv, ";
  o << "};\n";
  o << "  std::vector<std::string> checked;\n"
    << "  for (auto p : kPatterns) checked.push_back(checked_label_pattern(p));\n";
  o << "  struct Row { std::string_view operation; unsigned first, count; };\n"
    << "  static constexpr unsigned kRowPatterns[] = {";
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
    << "  static constexpr Row kRows[] = {\n"
    << rows.str() << "  };\n"
    << "  c.grants.reserve(std::size(kRows));\n"
    << "  for (const auto& r : kRows) {\n"
    << "    CapabilityGrant g{std::string(r.operation), {}};\n"
    << "    for (unsigned i = 0; i < r.count; ++i) g.windows.push_back(checked[kRowPatterns[r.first + i]]);\n"
    << "    c.grants.push_back(std::move(g));\n"
    << "  }\n";
}

// The function that builds the context from the tables above.
void emit_context(std::ostream& o, const json& cfg, const Assets& assets, const IconPixels& icon,
                  const Grants& grants) {
  const json& app = cfg.at("app");
  const json& bundle = cfg.at("bundle");
  const json& pkg = cfg.at("package");
  const json& build = cfg.at("build");
  o << "ApplicationContext build_application_context() {\n"
    << "  static const AssetTable kTable(kEntries, std::size(kEntries), kStreams, std::size(kStreams));\n"
    << "  ApplicationContext c;\n"
    << "  c.product_name = " << literal(str(cfg, "productName")) << ";\n"
    << "  c.version = checked_version(" << literal(str(cfg, "version")) << ");\n"
    << "  c.identifier = " << literal(str(cfg, "identifier")) << ";\n";
  for (const auto& w : app.at("windows")) emit_window(o, w);
  o << "  c.package.name = " << literal(str(pkg, "name")) << ";\n"
    << "  c.package.version = c.version;\n"
    << "  c.package.authors = " << literal(value_or<std::string>(pkg, "authors", "")) << ";\n"
    << "  c.package.description = " << literal(value_or<std::string>(pkg, "description", "")) << ";\n"
    << "  c.package.package_name = " << literal(str(pkg, "name")) << ";\n"
    << "  c.default_window_icon.width = " << icon.width << ";\n"
    << "  c.default_window_icon.height = " << icon.height << ";\n"
    << "  c.default_window_icon.rgba.assign(std::begin(kDefaultIcon), std::end(kDefaultIcon));\n"
    << "  c.assets = &kTable;\n";
  for (const auto& h : assets.script_hashes) o << "  c.script_hashes.push_back(" << literal(h) << ");\n";
  emit_grants(o, grants);
  o << "  c.build.dev_url = checked_dev_url(" << literal(str(build, "devUrl")) << ");\n"
    << "  c.build.frontend_dist = " << literal(str(build, "frontendDist")) << ";\n";
  for (const auto& i : bundle.at("icon")) o << "  c.build.icons.push_back(" << literal(i.get<std::string>()) << ");\n";
  o << "  return c;\n}\n";
}

// Written under a temporary name and renamed, so that the file is whole or absent.
void write_replacing(const fs::path& out_path, const std::string& text) {
  fs::create_directories(out_path.parent_path());
  fs::path tmp = out_path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, out_path);
}

void run(const fs::path& dist, const fs::path& app_json, const fs::path& icons, const fs::path& out_path) {
  const Assets assets = read_assets(dist);
  const json cfg = json::parse(read_file(app_json));
  const Grants grants = read_grants(cfg.at("app"));
  const IconPixels icon = decode_rgba(icons / fs::path(str(cfg.at("bundle"), "defaultWindowIcon")).filename());

  std::ostringstream o;
  o << "// Generated by gen_assets from the front-end build, app.json and the icons. Do not edit.\n"
    << "#include <iterator>\n#include <string>\n#include <string_view>\n\n"
    << "#include \"shell/config_checks.hpp\"\n#include \"shell/context.hpp\"\n\n"
    << "using namespace std::string_view_literals;\n\n"
    << "namespace shell {\nnamespace {\n\n";
  emit_tables(o, assets, icon);
  o << "}  // namespace\n\n";
  emit_context(o, cfg, assets, icon, grants);
  o << "\n}  // namespace shell\n";
  write_replacing(out_path, o.str());

  std::cout << "gen_assets: " << assets.entries.size() << " entries, " << assets.streams.size() << " streams, "
            << assets.plain_total << " bytes plain, " << assets.script_hashes.size() << " scripts, " << grants.size()
            << " grants\n";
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
