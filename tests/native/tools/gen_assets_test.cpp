// Runs the generator on small folders of our own to see how it treats its inputs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder named by process id and test name. It holds a dist
// folder, an icons folder with the real 16-pixel icon, and a minimal app.json that a test may
// change before calling run().
class GenAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("gen_assets_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same process id and test name.
    fs::remove_all(root);
    fs::create_directories(root / "dist");
    fs::create_directories(root / "icons");
    fs::copy_file(fs::path(PLEXADROME_SOURCE_DIR) / "icons/16x16.png", root / "icons/16x16.png");
    // Permissions are listed out of order on purpose, and the icon list is empty.
    app = {
        {"productName", "p"},
        {"version", "1.2.3"},
        {"identifier", "id"},
        {"build", {{"devUrl", "http://localhost:1/"}, {"frontendDist", "../dist"}}},
        {"app",
         {{"windows", nlohmann::json::array({{{"label", "main"}}})},
          {"security",
           {{"capabilities",
             nlohmann::json::array({{{"windows", {"main"}}, {"permissions", {"plugin:b|y", "plugin:a|x"}}}})}}}}},
        {"bundle", {{"icon", nlohmann::json::array()}, {"defaultWindowIcon", "icons/16x16.png"}}},
        {"package", {{"name", "p"}}},
    };
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const fs::path& rel, const std::string& bytes) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }

  // Exit status of the generator; its standard output lands in `out`.
  int run() {
    // app.json is rewritten on each call, so changes to `app` between runs take effect.
    write("app.json", app.dump());
    const fs::path log = root / "log.txt";
    // Each path is quoted for the shell. Both output streams go to the log, so `out` also holds
    // the generator's error messages.
    const std::string cmd = std::string("'") + PLEXADROME_GEN_ASSETS + "' '" + (root / "dist").string() + "' '" +
                            (root / "app.json").string() + "' '" + (root / "icons").string() + "' '" +
                            (root / "out/context.cpp").string() + "' >'" + log.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // -1 when the generator did not exit normally, for example when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string generated() {
    std::ifstream in(root / "out/context.cpp");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path root;
  nlohmann::json app;
  std::string out;
};

TEST_F(GenAssets, IdenticalFilesShareOneStream) {
  // Two paths with the same bytes make 4 entries but only 3 distinct contents, hence 3 streams.
  write("dist/fonts/a/misc/site.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
  write("dist/fonts/b/misc/site.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
  write("dist/index.html", "<!doctype html>");
  write("dist/assets/m.js", "export {};");
  ASSERT_EQ(run(), 0) << out;
  EXPECT_NE(out.find("4 entries, 3 streams"), std::string::npos) << out;
  EXPECT_NE(out.find("1 scripts"), std::string::npos) << out;
  const std::string src = generated();
  // Streams are numbered in key order: "/assets/m.js" takes 0, the shared shortcut 1.
  EXPECT_NE(src.find("\"/fonts/a/misc/site.url\"sv, 1}"), std::string::npos);
  EXPECT_NE(src.find("\"/fonts/b/misc/site.url\"sv, 1}"), std::string::npos);
  // Rows come out sorted by operation whatever the order in app.json.
  EXPECT_LT(src.find("\"plugin:a|x\""), src.find("\"plugin:b|y\""));
  // The generator renames its temporary file, so no .tmp may remain.
  EXPECT_FALSE(fs::exists(root / "out/context.cpp.tmp"));
}

// Script modules alone are hashed, in path order; the digests are the published SHA-256 test
// vectors of "abc" and of no bytes.
TEST_F(GenAssets, ScriptModulesHashedInPathOrder) {
  // a.js is empty and b.js holds "abc". The .css and .json files carry the same bytes but are not
  // hashed, so the count is 2.
  write("dist/index.html", "<!doctype html>");
  write("dist/assets/b.js", "abc");
  write("dist/assets/a.js", "");
  write("dist/assets/b.css", "abc");
  write("dist/assets/c.json", "abc");
  ASSERT_EQ(run(), 0) << out;
  EXPECT_NE(out.find("2 scripts"), std::string::npos) << out;
  const std::string src = generated();
  const auto empty = src.find("push_back(\"'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='\")");
  const auto abc = src.find("push_back(\"'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='\")");
  ASSERT_NE(empty, std::string::npos) << src.substr(src.find("script_hashes"), 300);
  ASSERT_NE(abc, std::string::npos);
  // a.js sorts before b.js even though it was written second, so the empty input's digest must
  // come first.
  EXPECT_LT(empty, abc);
}

TEST_F(GenAssets, FileNamesThatNeedEscapingSurviveAsKeys) {
  // '?' gets a backslash in the literal; the second file name needs its quote and backslash
  // escaped.
  write("dist/misc/Read me?.txt", "x");
  write("dist/q\"uote\\.txt", "y");
  ASSERT_EQ(run(), 0) << out;
  const std::string src = generated();
  EXPECT_NE(src.find(R"("/misc/Read me\?.txt"sv)"), std::string::npos);
  EXPECT_NE(src.find(R"("/q\"uote\\.txt"sv)"), std::string::npos);
}

TEST_F(GenAssets, MissingInputsFailTheBuild) {
  write("dist/index.html", "x");
  // Without the icon the run fails, and the output file must not appear.
  fs::remove(root / "icons/16x16.png");
  EXPECT_NE(run(), 0);
  EXPECT_FALSE(fs::exists(root / "out/context.cpp"));

  fs::copy_file(fs::path(PLEXADROME_SOURCE_DIR) / "icons/16x16.png", root / "icons/16x16.png");
  // With no dist folder at all, the generator reports that it is missing.
  fs::remove_all(root / "dist");
  EXPECT_NE(run(), 0);
  EXPECT_NE(out.find("front-end folder not found"), std::string::npos) << out;

  // An existing but empty folder gets its own message.
  fs::create_directories(root / "dist");
  EXPECT_NE(run(), 0);
  EXPECT_NE(out.find("front-end folder is empty"), std::string::npos) << out;

  write("dist/index.html", "x");
  ASSERT_EQ(run(), 0) << out;
  app.erase("package");
  // Once dist has a file the run succeeds. Dropping the package section then fails it, because the
  // generator requires that section.
  EXPECT_NE(run(), 0);
}

}  // namespace
