/*
 * Checks the context that the generated source builds against the real inputs: identity, window
 * and package settings, the build's icon list, the asset table against every file of the front-end
 * folder, page and module lookup, script hashes recomputed with the openssl program, the grant
 * table and its label matching, and the default icon decoded again with gdk-pixbuf. One context is
 * built lazily and shared by all tests through ctx(), while dist_files() rereads the folder for
 * each test. Its keys are formed the way the generator forms them, so the two can be compared
 * entry by entry.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "shell/capability.hpp"
#include "shell/context.hpp"

namespace fs = std::filesystem;

namespace {

// A function-local static: built on the first call and then reused, so every test reads the same
// context.
const shell::ApplicationContext& ctx() {
  static const shell::ApplicationContext c = shell::build_application_context();
  return c;
}

// Read in binary so the bytes compare exactly with what the table returns, line endings included.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keys are "/" plus the path under the folder with forward slashes, as the generator builds them.
// std::map keeps them ordered by key, which the script-hash test relies on.
std::map<std::string, std::string> dist_files() {
  std::map<std::string, std::string> out;
  const fs::path dist = PLEXADROME_DIST_DIR;
  for (const auto& e : fs::recursive_directory_iterator(dist))
    if (e.is_regular_file()) out["/" + fs::relative(e.path(), dist).generic_string()] = read_file(e.path());
  return out;
}

TEST(ApplicationContext, IdentityWindowAndPackage) {
  const auto& c = ctx();
  EXPECT_EQ(c.product_name, "plexadrome");
  EXPECT_EQ(c.version, "0.1.2");
  EXPECT_EQ(c.identifier, "kordo");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Plexadrome");
  EXPECT_EQ(w.width, 1024.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_TRUE(w.create);
  EXPECT_TRUE(w.devtools);
  EXPECT_FALSE(w.centered);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.focused && w.visible && w.decorations &&
              w.shadow && w.drag_drop);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.zoom_hotkeys);
  EXPECT_EQ(c.package.name, "plexadrome");
  EXPECT_EQ(c.package.package_name, "plexadrome");
  EXPECT_EQ(c.package.version, "0.1.2");
  EXPECT_FALSE(c.package.authors.empty());
  EXPECT_FALSE(c.package.description.empty());
}

TEST(ApplicationContext, BuildSettings) {
  const auto& b = ctx().build;
  EXPECT_EQ(b.dev_url, "http://localhost:1420/");
  EXPECT_EQ(b.frontend_dist, "../dist");
  // Twenty-three paths in bundle order; the checks at 0, 7, 20, 21 and the last pin that order as
  // well as the count.
  ASSERT_EQ(b.icons.size(), 23u);
  EXPECT_EQ(b.icons.front(), "icons/16x16.png");
  EXPECT_EQ(b.icons[7], "icons/128x128@2x.png");
  EXPECT_EQ(b.icons[20], "icons/StoreLogo.png");
  EXPECT_EQ(b.icons[21], "icons/icon.icns");
  EXPECT_EQ(b.icons.back(), "icons/icon.ico");
  // Every listed icon must exist as a file under the source directory.
  for (const auto& i : b.icons) EXPECT_TRUE(fs::is_regular_file(fs::path(PLEXADROME_SOURCE_DIR) / i)) << i;
}

TEST(ApplicationContext, EveryDistFileIsAnEntryWithItsBytes) {
  const auto files = dist_files();
  const auto* t = ctx().assets;
  ASSERT_NE(t, nullptr);
  // Equal sizes plus a match for every key means the table has no missing and no extra entries.
  ASSERT_EQ(t->size(), files.size());
  std::set<std::string> distinct;
  for (const auto& [key, bytes] : files) {
    EXPECT_EQ(t->get(key), bytes) << key;
    // Counts distinct contents; that count is the number of streams expected below.
    distinct.insert(bytes);
  }
  // Identical files share one stream, and only those.
  EXPECT_EQ(t->stream_count(), distinct.size());
}

TEST(ApplicationContext, PagesAndModulesAnswerFromTheRealTable) {
  const auto& t = *ctx().assets;
  const auto files = dist_files();
  // "/" answers with index.html. Paths with no file, such as /display, fall back to index.html
  // too.
  auto root = shell::resolve_asset(t, "/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->key, "/index.html");
  EXPECT_EQ(root->bytes, files.at("/index.html"));
  EXPECT_EQ(root->content_type, "text/html");
  EXPECT_EQ(shell::resolve_asset(t, "/viewer.html")->bytes, files.at("/viewer.html"));
  EXPECT_EQ(shell::resolve_asset(t, "/display")->key, "/index.html");
  EXPECT_EQ(shell::resolve_asset(t, "/themes/neo-navigator")->key, "/index.html");
  for (const auto& [key, bytes] : files) {
    // rfind with position 0 is a prefix test: only the viewer-*.js modules are checked here.
    if (key.rfind("/assets/viewer-", 0) != 0 || key.size() < 3 || key.substr(key.size() - 3) != ".js") continue;
    // With a trailing slash added, the module itself must still come back, typed as JavaScript.
    auto m = shell::resolve_asset(t, key + "/");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->key, key);
    EXPECT_EQ(m->content_type, "text/javascript");
  }
}

// The digest of a file as the openssl program computes it, in base64.
std::string openssl_sha256(const fs::path& file) {
  // -binary hands the raw digest to base64, and -A keeps the base64 on one line with no line
  // break.
  const std::string cmd = "openssl dgst -sha256 -binary '" + file.string() + "' | openssl base64 -A";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[128];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    // A failed command clears the output, so the 44-character check below fails rather than
    // comparing partial text.
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Each script module of dist/, by path, hashed by another implementation than the generator's.
TEST(ApplicationContext, ScriptHashesOfEveryModuleByPath) {
  std::vector<std::string> expected;
  for (const auto& [key, bytes] : dist_files()) {  // std::map: ordered by path
    if (key.size() < 3 || key.substr(key.size() - 3) != ".js") continue;
    const std::string digest = openssl_sha256(fs::path(PLEXADROME_DIST_DIR) / key.substr(1));
    // A 32-byte digest in base64 is 4 × ceil(32/3) = 44 characters.
    ASSERT_EQ(digest.size(), 44u) << key << ": " << digest;
    // Wrapped as 'sha256-…' with the quotes, the same form the generator emits.
    expected.push_back("'sha256-" + digest + "'");
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ctx().script_hashes, expected);
}

TEST(ApplicationContext, GrantTable) {
  const auto& g = ctx().grants;
  // Ninety-six rows, sorted by operation and all distinct. Each is granted to exactly the "main"
  // and "display-*" patterns.
  ASSERT_EQ(g.size(), 96u);
  EXPECT_TRUE(std::is_sorted(g.begin(), g.end(), [](auto& a, auto& b) { return a.operation < b.operation; }));
  std::set<std::string> ops;
  for (const auto& row : g) {
    EXPECT_EQ(row.windows, (std::vector<std::string>{"main", "display-*"})) << row.operation;
    EXPECT_EQ(row.operation.rfind("plugin:", 0), 0u) << row.operation;
    ops.insert(row.operation);
  }
  EXPECT_EQ(ops.size(), 96u);
  std::map<std::string, int> per_plugin;
  // 7 is the length of "plugin:". For "plugin:sql|load" this takes "sql", the text up to the '|'.
  for (const auto& op : ops) per_plugin[op.substr(7, op.find('|') - 7)]++;
  const std::map<std::string, int> expected = {{"app", 4},   {"event", 4},     {"image", 5},  {"menu", 22},
                                               {"path", 8},  {"resources", 1}, {"shell", 1},  {"sql", 4},
                                               {"tray", 11}, {"webview", 7},   {"window", 29}};
  EXPECT_EQ(per_plugin, expected);
  for (const char* op :
       {"plugin:sql|load", "plugin:sql|select", "plugin:sql|execute", "plugin:event|emit", "plugin:event|listen",
        "plugin:event|unlisten", "plugin:window|is_fullscreen", "plugin:window|set_fullscreen", "plugin:tray|new"})
    EXPECT_TRUE(ops.count(op)) << op;
}

TEST(ApplicationContext, SqlExecuteGrantedByLabel) {
  const auto& g = ctx().grants;
  // "display-*" matches any label with that prefix, including "display-" alone. Matching is
  // case-sensitive and "main" is exact, so "Display-1" and "main2" fail.
  for (const char* label : {"main", "display-42-0", "display-default-0", "display-"})
    EXPECT_TRUE(shell::grant_allows(g, "plugin:sql|execute", label, true)) << label;
  for (const char* label : {"Display-1", "main2", "controller", ""})
    EXPECT_FALSE(shell::grant_allows(g, "plugin:sql|execute", label, true)) << label;
  for (const char* label : {"main", "display-42-0"})
    EXPECT_FALSE(shell::grant_allows(g, "plugin:sql|execute", label, false)) << label;
  EXPECT_TRUE(
      shell::grant_allows(g, "plugin:tray|new", "main", true));  // granted; no such plugin is the shell's concern
  EXPECT_FALSE(shell::grant_allows(g, "plugin:sql|drop", "main", true));
  EXPECT_FALSE(shell::grant_allows(g, "plugin:window|set_title", "main", true));
  EXPECT_FALSE(shell::grant_allows(g, "greet", "main", true));  // commands are not looked up here
}

TEST(ApplicationContext, DefaultWindowIconIsTheDecoded16PixelIcon) {
  const auto& icon = ctx().default_window_icon;
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  // 16 × 16 pixels × 4 bytes of RGBA = 1024.
  ASSERT_EQ(icon.rgba.size(), 1024u);

  const std::string path = std::string(PLEXADROME_SOURCE_DIR) + "/icons/16x16.png";
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
  ASSERT_NE(pb, nullptr) << (err ? err->message : "");
  // With alpha, each pixbuf row holds 4 bytes per pixel, so 64 bytes per row.
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pb));
  ASSERT_EQ(gdk_pixbuf_get_width(pb), 16);
  ASSERT_EQ(gdk_pixbuf_get_height(pb), 16);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  const guint8* px = gdk_pixbuf_read_pixels(pb);
  std::vector<std::uint8_t> expected;
  // Copies 64 bytes of each row and skips the rowstride padding, giving the same unpadded layout
  // the context holds.
  for (std::ptrdiff_t y = 0; y < 16; ++y) expected.insert(expected.end(), px + y * stride, px + y * stride + 64);
  g_object_unref(pb);
  EXPECT_EQ(icon.rgba, expected);
}

}  // namespace
