/*
 * Tests the background-image commands. The images functions take an optional data folder and a
 * bare file name. They save base64 data, remove a file, answer its path and answer a data URL.
 * Failures are answered as CommandError texts ending in the OS error. The ImageCommands fixture
 * gives each test a temporary root with a data folder below it that is not yet created.
 * PermissionDenied reuses it but skips under root. The last two tests reach the same functions
 * through a FakeApp and the command table run on shell::Runtime, and check which of the runtime's
 * pools the commands use.
 */
#include "app/commands/image_files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "fake_app.hpp"
#include "shell/operation.hpp"
#include "shell/runtime.hpp"

namespace fs = std::filesystem;
namespace images = app::images;

namespace {

// A per-test data folder (the "kordo" folder); it is not created until a test needs it.
class ImageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/images-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    data_ = root_ / "kordo";
  }
  void TearDown() override {
    std::error_code ec;
    // Some tests leave entries read-only, so owner permissions are added back before removal; the
    // error_code overloads keep teardown from throwing.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  fs::path images() const { return *data_ / "images"; }
  std::string full(const std::string& name) const { return (images() / name).string(); }

  static void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    // Directory order is unspecified; sorting makes listings comparable.
    for (const auto& e : fs::directory_iterator(images())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string data_url(const std::string& name) { return images::data_url(data_, name); }

  fs::path root_;
  std::optional<fs::path> data_;
};

// Answers the CommandError text, or "<no error>" when f returns normally; any other exception
// passes through.
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const app::CommandError& e) {
    return e.what();
  }
  return "<no error>";
}

template <class F>
std::string stdout_of(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Permission bits that refuse: root passes through them, so as root these run in an entry of
// their own as an unprivileged user (plexadrome_unprivileged_tests in tests/native).
class PermissionDenied : public ImageCommands {
 protected:
  void SetUp() override {
    // The skip comes before the base SetUp, so no temporary folder is made for a skipped test.
    if (geteuid() == 0) GTEST_SKIP() << "root passes through permission bits; the unprivileged entry runs this";
    ImageCommands::SetUp();
  }
};

using fakes::FakeApp;

}  // namespace

TEST(ImageNames, BareFileNames) {
  // Dots-only names longer than two, a leading dot, non-ASCII letters and blanks are all accepted.
  for (const char* ok :
       {"a.png", "player_123_1700000000000.JPG", ".gif", "a..b", "...", "ünïcode.png", "name with blanks.png"}) {
    EXPECT_TRUE(app::is_bare_file_name(ok)) << ok;
  }
  // The length argument keeps the embedded NUL; without it the string would end after "a".
  const std::string refused[] = {"",         ".",        "..",        "../a.png",     "a/b.png",
                                 "/abs.png", "a\\b.png", "C:a.png",   "a.png:stream", std::string("a\0.png", 6),
                                 "a\n.png",  "a\t.png",  "a\x1f.png", "a\x7f.png"};
  for (const auto& name : refused) EXPECT_FALSE(app::is_bare_file_name(name)) << name;
}

TEST_F(ImageCommands, EveryCommandRefusesAnInvalidNameBeforeAnythingElse) {
  struct Case {
    std::string name;
    const char* text;
  };
  const Case cases[] = {
      {"", "Invalid image file name: \"\""},
      {".", "Invalid image file name: \".\""},
      {"..", "Invalid image file name: \"..\""},
      {"../a.png", "Invalid image file name: \"../a.png\""},
      {"a/b.png", "Invalid image file name: \"a/b.png\""},
      {"a\\b.png", R"(Invalid image file name: "a\\b.png")"},
      {"C:a.png", "Invalid image file name: \"C:a.png\""},
      {std::string("a.png\0.txt", 10), R"(Invalid image file name: "a.png\u{0}.txt")"},
      {"a\nb.png", R"(Invalid image file name: "a\nb.png")"},
      {"a\x01.png", R"(Invalid image file name: "a\u{1}.png")"},
  };
  // Also with no data folder at all: the name is refused first.
  for (const auto& dir : {data_, std::optional<fs::path>{}}) {
    for (const auto& c : cases) {
      EXPECT_EQ(error_of([&] { images::save(dir, c.name, "Zm9v"); }), c.text) << c.name;
      EXPECT_EQ(error_of([&] { images::remove(dir, c.name); }), c.text) << c.name;
      EXPECT_EQ(error_of([&] { images::path(dir, c.name); }), c.text) << c.name;
      EXPECT_EQ(error_of([&] { images::data_url(dir, c.name); }), c.text) << c.name;
    }
  }
  // No refused name creates the data folder.
  EXPECT_FALSE(fs::exists(data_->parent_path() / "kordo"));
}

TEST_F(ImageCommands, StartLineOfAControlNameIsQuotedSoItStaysOneLine) {
  // The newline is escaped in the quoted start line, so the name cannot forge a second log line. A
  // refused name without control characters is printed bare, as the next check shows.
  const auto out = stdout_of([&] { error_of([&] { images::save(data_, "x\nForged line", ""); }); });
  EXPECT_EQ(out, "Saving background image: \"x\\nForged line\"\n");
  EXPECT_EQ(stdout_of([&] { error_of([&] { images::remove(data_, "../a.png"); }); }),
            "Deleting background image: ../a.png\n");
}

TEST_F(ImageCommands, NoDataFolder) {
  const std::optional<fs::path> none;
  // The same text for every command when the data folder is unknown.
  const char* text = "Failed to get app data directory: unknown path";
  EXPECT_EQ(error_of([&] { images::save(none, "a.png", "Zm9v"); }), text);
  EXPECT_EQ(error_of([&] { images::remove(none, "a.png"); }), text);
  EXPECT_EQ(error_of([&] { images::path(none, "a.png"); }), text);
  EXPECT_EQ(error_of([&] { images::data_url(none, "a.png"); }), text);
}

TEST(ImageMime, ByExtension) {
  // The last extension decides, case-insensitively. jpg and jpeg map to JPEG, and webp and gif to
  // their own types. Anything else, no extension, a name that is only ".gif", or a trailing dot
  // falls back to image/png, while "..gif" counts as gif.
  const std::pair<const char*, const char*> cases[] = {
      {"a.jpg", "image/jpeg"},  {"a.JPG", "image/jpeg"},  {"a.jpeg", "image/jpeg"},   {"a.JpEg", "image/jpeg"},
      {"a.webp", "image/webp"}, {"a.WebP", "image/webp"}, {"a.gif", "image/gif"},     {"a.GIF", "image/gif"},
      {"a.png", "image/png"},   {"a.bmp", "image/png"},   {"a.svg", "image/png"},     {"noext", "image/png"},
      {".gif", "image/png"},    {"a.", "image/png"},      {"a.gif.png", "image/png"}, {"a.png.jpg", "image/jpeg"},
      {"..gif", "image/gif"},   {"a.jpgx", "image/png"},  {"a.\xff", "image/png"},
  };
  for (const auto& [name, mime] : cases) EXPECT_EQ(app::image_mime_type(name), mime) << name;
}

TEST_F(ImageCommands, SaveWritesTheBytesAndAnswersThePath) {
  // save answers the full path, and its second log line quotes that path.
  std::string out = stdout_of([&] { EXPECT_EQ(images::save(data_, "a.png", "Zm9vYmFy"), full("a.png")); });
  EXPECT_EQ(read_file(images() / "a.png"), "foobar");
  EXPECT_EQ(out, "Saving background image: a.png\nBackground image saved to: \"" + full("a.png") + "\"\n");

  // Saving again under the name replaces the whole contents.
  EXPECT_EQ(images::save(data_, "a.png", "Zg=="), full("a.png"));
  EXPECT_EQ(read_file(images() / "a.png"), "f");
  // A single entry shows the file was replaced whole and no temporary remained.
  EXPECT_EQ(listing(), std::vector<std::string>{"a.png"});  // no temporary left behind
}

TEST_F(ImageCommands, SaveOfEmptyDataWritesAnEmptyFile) {
  images::save(data_, "empty.png", "");
  EXPECT_TRUE(fs::is_regular_file(images() / "empty.png"));
  EXPECT_EQ(fs::file_size(images() / "empty.png"), 0u);
  std::string url;
  const auto out = stdout_of([&] { url = data_url("empty.png"); });
  EXPECT_EQ(url, "data:image/png;base64,");
  // 22 is the length of the "data:image/png;base64," prefix alone.
  EXPECT_EQ(out, "Getting background image data for: empty.png\nGenerated data URL with length: 22\n");
}

TEST_F(ImageCommands, SaveRefusesMalformedDataAndWritesNoFile) {
  struct Case {
    std::string data;
    const char* text;
  };
  // A data-URL prefix is refused at its colon (byte 58, offset 4). A trailing newline is refused,
  // as are missing padding, a dangling sixth bit group and a bad last symbol.
  const Case cases[] = {
      {"data:image/png;base64,Zm9v", "Failed to decode base64 image data: Invalid byte 58, offset 4."},
      {"Zm9vYg", "Failed to decode base64 image data: Invalid padding"},
      {"Zm9v\n", "Failed to decode base64 image data: Invalid byte 10, offset 4."},
      {"Zm9vYmFy\n", "Failed to decode base64 image data: Invalid byte 10, offset 8."},
      {"Zm9vY", "Failed to decode base64 image data: Encoded text cannot have a 6-bit remainder."},
      {"Zh==", "Failed to decode base64 image data: Invalid last symbol 104, offset 1."},
  };
  for (const auto& c : cases) {
    std::string out = stdout_of([&] { EXPECT_EQ(error_of([&] { images::save(data_, "a.png", c.data); }), c.text); });
    // Only the start line is logged when the data is refused.
    EXPECT_EQ(out, "Saving background image: a.png\n");
  }
  // The folder is made before the data is read; nothing is written into it.
  EXPECT_TRUE(fs::is_directory(images()));
  EXPECT_TRUE(listing().empty());
}

TEST_F(ImageCommands, RefusedDataLeavesAnExistingFileAlone) {
  images::save(data_, "a.png", "Zm9v");
  // "Zm9" is an incomplete group, so the save fails and the earlier "foo" stays.
  error_of([&] { images::save(data_, "a.png", "Zm9"); });
  EXPECT_EQ(read_file(images() / "a.png"), "foo");
}

TEST_F(ImageCommands, SaveWhereAFileStandsForTheFolder) {
  // With a plain file in place of the images folder, the failure is reported as a write, not as
  // creating the folder (compare the next test).
  write_file(images(), "not a folder");
  EXPECT_EQ(error_of([&] { images::save(data_, "a.png", "Zm9v"); }),
            "Failed to write image file: Not a directory (os error 20)");
  EXPECT_EQ(read_file(images()), "not a folder");
}

TEST_F(ImageCommands, SaveWhereAFileStandsForTheDataFolder) {
  // Here the data folder itself is a file, so creating the images folder beneath it fails.
  write_file(*data_, "not a folder");
  EXPECT_EQ(error_of([&] { images::save(data_, "a.png", "Zm9v"); }),
            "Failed to create images directory: Not a directory (os error 20)");
}

TEST_F(ImageCommands, SaveOverAFolderOfThatNameFailsAndKeepsIt) {
  // The folder already named a.png holds an entry; the save fails with EISDIR and the folder
  // survives intact.
  fs::create_directories(images() / "a.png" / "inner");
  EXPECT_EQ(error_of([&] { images::save(data_, "a.png", "Zm9v"); }),
            "Failed to write image file: Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(images() / "a.png" / "inner"));
  EXPECT_EQ(listing(), std::vector<std::string>{"a.png"});
}

TEST_F(PermissionDenied, SaveIntoAReadOnlyFolder) {
  fs::create_directories(images());
  // Read and search without write: the file cannot be created, so the save fails with EACCES.
  fs::permissions(images(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(error_of([&] { images::save(data_, "a.png", "Zm9v"); }),
            "Failed to write image file: Permission denied (os error 13)");
}

// A write that fails part-way (here: the file size limit) must not leave a cut picture under
// the name, nor a stray temporary.
TEST_F(ImageCommands, FailedWriteKeepsThePreviousPicture) {
  images::save(data_, "a.png", app::base64_encode("old picture"));

  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, exceeding the limit makes the write fail with EFBIG (27) instead of
  // killing the process.
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // A 4096-byte limit lets the 10000-byte picture start but fail part-way; the limit and handler
  // are put back right after.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string text = error_of([&] { images::save(data_, "a.png", app::base64_encode(std::string(10000, 'x'))); });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(text, "Failed to write image file: File too large (os error 27)");
  EXPECT_EQ(read_file(images() / "a.png"), "old picture");
  EXPECT_EQ(listing(), std::vector<std::string>{"a.png"});
}

TEST_F(ImageCommands, DeleteRemovesTheFile) {
  images::save(data_, "a.png", "Zm9v");
  const auto out = stdout_of([&] { images::remove(data_, "a.png"); });
  EXPECT_FALSE(fs::exists(images() / "a.png"));
  EXPECT_EQ(out, "Deleting background image: a.png\nBackground image deleted: \"" + full("a.png") + "\"\n");
}

TEST_F(ImageCommands, DeleteOfAMissingFileIsSuccessAndCreatesNothing) {
  // A missing file is not an error; only the start line is logged, and the data folder is not
  // created.
  const auto out = stdout_of([&] { images::remove(data_, "gone.png"); });
  EXPECT_EQ(out, "Deleting background image: gone.png\n");
  EXPECT_FALSE(fs::exists(*data_));

  fs::create_directories(images());
  EXPECT_EQ(stdout_of([&] { images::remove(data_, "gone.png"); }), "Deleting background image: gone.png\n");

  // With a file where the folder should be, the name cannot exist either.
  fs::remove(images());
  // With a file where the images folder should be, removing a name inside it still succeeds.
  write_file(images(), "x");
  EXPECT_EQ(error_of([&] { images::remove(data_, "gone.png"); }), "<no error>");
}

TEST_F(ImageCommands, DeleteNeverRemovesAFolder) {
  fs::create_directories(images() / "keep.png");
  write_file(images() / "keep.png" / "inside.png", "x");
  std::string out = stdout_of([&] {
    // A folder under the name fails with EISDIR and keeps its contents.
    EXPECT_EQ(error_of([&] { images::remove(data_, "keep.png"); }),
              "Failed to delete image file: Is a directory (os error 21)");
  });
  EXPECT_EQ(out, "Deleting background image: keep.png\n");
  EXPECT_EQ(read_file(images() / "keep.png" / "inside.png"), "x");
}

TEST_F(ImageCommands, DeleteOfASymlinkRemovesOnlyTheLink) {
  write_file(root_ / "outside.png", "keep me");
  fs::create_directories(images());
  fs::create_symlink(root_ / "outside.png", images() / "link.png");
  images::remove(data_, "link.png");
  // symlink_status examines the link itself, so this shows the link is gone while the check below
  // shows the target kept.
  EXPECT_FALSE(fs::exists(fs::symlink_status(images() / "link.png")));
  EXPECT_EQ(read_file(root_ / "outside.png"), "keep me");
}

TEST_F(PermissionDenied, DeleteInAReadOnlyFolderIsAnError) {
  images::save(data_, "a.png", "Zm9v");
  // Read and search only: unlinking fails with EACCES; write permission is restored before
  // checking the file remains.
  fs::permissions(images(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(error_of([&] { images::remove(data_, "a.png"); }),
            "Failed to delete image file: Permission denied (os error 13)");
  fs::permissions(images(), fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(images() / "a.png"));
}

TEST_F(ImageCommands, PathNeedsNoFileAndCreatesNothing) {
  std::string answer;
  // path only joins names: it logs nothing, touches no disk and needs no file.
  const auto out = stdout_of([&] { answer = images::path(data_, "none.png"); });
  EXPECT_EQ(answer, full("none.png"));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists(*data_));
}

TEST_F(ImageCommands, PathOfAFolderThatIsNotUtf8) {
  const std::optional<fs::path> odd = root_ /
                                      "k\xff"
                                      "rdo";
  // The byte 0xff is not UTF-8 and is answered as U+FFFD (EF BF BD) in the path string.
  EXPECT_EQ(images::path(odd, "a.png"), root_.string() + "/k\xef\xbf\xbdrdo/images/a.png");
}

TEST_F(ImageCommands, DataOfASmallFile) {
  write_file(images() / "tiny.gif", "abc");
  std::string url;
  const auto out = stdout_of([&] { url = data_url("tiny.gif"); });
  // 22 characters of prefix plus the 4 of "YWJj" make the 26 logged.
  EXPECT_EQ(url, "data:image/gif;base64,YWJj");
  EXPECT_EQ(url.size(), 26u);
  EXPECT_EQ(out, "Getting background image data for: tiny.gif\nGenerated data URL with length: 26\n");
}

TEST_F(ImageCommands, DataOfAMissingFile) {
  std::string out = stdout_of([&] {
    // A missing file is reported with its quoted full path, and the data folder is still not
    // created.
    EXPECT_EQ(error_of([&] { data_url("gone.png"); }), "Image file not found: \"" + full("gone.png") + "\"");
  });
  EXPECT_EQ(out, "Getting background image data for: gone.png\n");
  EXPECT_FALSE(fs::exists(*data_));
}

TEST_F(ImageCommands, NotFoundPathIsQuoted) {
  const std::optional<fs::path> odd = root_ / "a\"b\\c";
  // Quotes and backslashes in the path are escaped in the message.
  EXPECT_EQ(error_of([&] { images::data_url(odd, "x.png"); }),
            "Image file not found: \"" + root_.string() + "/a\\\"b\\\\c/images/x.png\"");
}

TEST_F(ImageCommands, DataOfAFolderIsAReadFailure) {
  fs::create_directories(images() / "dir.png");
  EXPECT_EQ(error_of([&] { data_url("dir.png"); }), "Failed to read image file: Is a directory (os error 21)");
}

TEST_F(ImageCommands, DataReadsOnlyRegularFilesAndFollowsNoFinalLink) {
  fs::create_directories(images());
  write_file(root_ / "outside.png", "secret");
  // A FIFO, links to a device, to a file outside the folder and to nothing, and a character device
  // cover each way a name can miss being a regular file.
  ASSERT_EQ(::mkfifo((images() / "pipe.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", images() / "zero.png");
  fs::create_symlink(root_ / "outside.png", images() / "away.png");
  fs::create_symlink(root_ / "nothing.png", images() / "dangling.png");
  // mknod of a character device usually needs privilege; when it fails no entry exists, so the
  // expected text becomes file-not-found.
  const bool device = ::mknod((images() / "device.png").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;  // /dev/zero
  struct Case {
    const char* name;
    std::string error;
  };
  const std::string link = "Failed to read image file: Too many levels of symbolic links (os error 40)";
  // Every symlink fails with error 40, whatever its target, so no final link is followed; a FIFO
  // or device is refused as not a regular file.
  const Case cases[] = {
      {"pipe.png", "Failed to read image file: not a regular file"},
      {"zero.png", link},
      {"away.png", link},
      {"dangling.png", link},
      {"device.png", device ? "Failed to read image file: not a regular file"
                            : "Image file not found: \"" + full("device.png") + "\""},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of([&] { data_url(c.name); }), c.error) << c.name;
  // Any failure to read the attributes is a file not found, a name too long included.
  const std::string long_name = std::string(300, 'a') + ".png";
  // 300 characters plus ".png" exceeds the usual 255-byte name limit, and that failure to stat is
  // answered as not found too.
  EXPECT_EQ(error_of([&] { data_url(long_name); }), "Image file not found: \"" + full(long_name) + "\"");
}

TEST_F(ImageCommands, TheFirstSaveInAFolderRemovesWhatKilledSavesLeft) {
  // The child exits at once and is reaped, so its pid names a process that has ended.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  // Temporaries are named .save-<pid>-<16 hex>.tmp; only names of that form whose pid has ended
  // are swept.
  const auto temp = [](pid_t pid, const char* tail = "0123456789abcdef") {
    return ".save-" + std::to_string(pid) + "-" + tail + ".tmp";
  };
  const std::string left = temp(dead), live = temp(1), mine = temp(::getpid());
  for (const auto& name : {left, live, mine, std::string(".save-notes.tmp"), std::string("a.png")})
    write_file(images() / name, "half");
  images::save(data_, "b.png", "Zm9v");
  // The ended pid's leftover is gone. Those of pid 1 and of this process, a name not of the
  // pattern, and a picture stay.
  EXPECT_EQ(listing(), (std::vector<std::string>{live, mine, ".save-notes.tmp", "a.png", "b.png"}));
  // Once per folder and process: later saves do not look through the folder again.
  const std::string later = temp(dead, "fedcba9876543210");
  write_file(images() / later, "half");
  images::save(data_, "c.png", "Zm9v");
  EXPECT_TRUE(fs::exists(images() / later));
}

TEST_F(PermissionDenied, DataOfAnUnreadableFile) {
  write_file(images() / "locked.png", "abc");
  fs::permissions(images() / "locked.png", fs::perms::none);
  EXPECT_EQ(error_of([&] { data_url("locked.png"); }), "Failed to read image file: Permission denied (os error 13)");
}

TEST_F(ImageCommands, SavedPicturesReadBackAsTheSameBytes) {
  // 3 MiB + 2 bytes is 2 past a multiple of 3, so the base64 text ends with padding; the pattern
  // varies byte values across the whole range.
  std::string bytes(3 * 1024 * 1024 + 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  const std::string b64 = app::base64_encode(bytes);
  // The upper-case ".JPG" still maps to image/jpeg in the data URL.
  images::save(data_, "big.JPG", b64);
  EXPECT_EQ(read_file(images() / "big.JPG"), bytes);
  EXPECT_EQ(data_url("big.JPG"), "data:image/jpeg;base64," + b64);
}

TEST_F(ImageCommands, CommandsThroughTheApplication) {
  shell::Runtime rt(1, 1);
  // The app functions read the data folder from the FakeApp; one built with nullopt answers the
  // unknown-path error.
  FakeApp app(data_, rt);
  EXPECT_EQ(app::save_background_image(app, "a.webp", "Zm9v"), full("a.webp"));
  EXPECT_EQ(app::get_background_image_path(app, "a.webp"), full("a.webp"));
  EXPECT_EQ(app::get_background_image_data(app, "a.webp"), "data:image/webp;base64,Zm9v");
  app::delete_background_image(app, "a.webp");
  EXPECT_FALSE(fs::exists(images() / "a.webp"));
  EXPECT_EQ(error_of([&] { app::get_background_image_data(app, "a.webp"); }),
            "Image file not found: \"" + full("a.webp") + "\"");

  FakeApp lost(std::nullopt, rt);
  EXPECT_EQ(error_of([&] { app::get_background_image_path(lost, "a.png"); }),
            "Failed to get app data directory: unknown path");
}

TEST_F(ImageCommands, EveryCommandRunsOnTheBlockingPoolAndHoldsNoWorker) {
  write_file(images() / "a.png", "abc");
  shell::Runtime rt(1, 1);
  FakeApp app(data_, rt);
  const auto table = app::image_file_commands();
  auto start = [&](const std::string& name, shell::Json args) {
    auto answer = std::make_shared<std::promise<std::string>>();
    shell::CommandRequest req;
    req.name = name;
    req.payload = std::move(args);
    req.app = &app;
    req.reply =
        std::make_shared<shell::CallbackReply>([answer](std::string env) { answer->set_value(std::move(env)); });
    shell::run_operation(*shell::find_operation(table, name), std::move(req), shell::RunnerTexts("failed"));
    return answer->get_future();
  };
  // Starts a task through spawn that reports it is running and then waits on release. The returned
  // promise frees that thread. holding lives on this stack, and the wait below keeps it alive
  // until the task has set it.
  auto hold = [](auto spawn) {
    auto release = std::make_shared<std::promise<void>>();
    std::promise<void> holding;
    spawn([&holding, gate = release->get_future().share()] {
      holding.set_value();
      gate.wait();
    });
    holding.get_future().wait();
    return release;
  };

  // The only worker is held (a slow command): every image command still answers.
  auto worker = hold([&](std::function<void()> f) { rt.spawn(std::move(f)); });
  const std::pair<const char*, const char*> calls[] = {
      {"get_background_image_data", R"({"fileName":"a.png"})"},
      {"get_background_image_path", R"({"fileName":"a.png"})"},
      {"save_background_image", R"({"fileName":"b.png","imageData":"Zm9v"})"},
      {"delete_background_image", R"({"fileName":"b.png"})"},
  };
  for (const auto& [name, args] : calls) {
    auto answer = start(name, shell::Json::parse(args));
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready) << name;
    EXPECT_EQ(shell::Json::parse(answer.get())["ok"], true) << name;
  }
  worker->set_value();

  // The only blocking thread is held: a read waits for it rather than running elsewhere.
  auto blocking = hold([&](std::function<void()> f) { rt.spawn_blocking(std::move(f)); });
  auto answer = start("get_background_image_data", shell::Json::parse(R"({"fileName":"a.png"})"));
  // With the single blocking thread busy, the read has not answered after 200 ms. It answers once
  // that thread is released, so it runs on the blocking pool.
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  blocking->set_value();
  EXPECT_EQ(answer.get(), R"({"ok":true,"value":"data:image/png;base64,YWJj"})");
}
