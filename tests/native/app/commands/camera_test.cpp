/*
 * Tests the camera commands: reading an index from a listed camera id or a stream id, listing
 * devices, capturing a centred-square JPEG frame, failure texts, timeouts, damaged frames,
 * concurrent requests and log lines. Most tests use the CameraCommands fixture. It writes a JSON
 * script into a fresh temporary folder and builds camera::Cameras over a fake backend that reads
 * that script. counts() then reports the opens, closes, reads and currently open streams seen by
 * that backend. The last tests drive the command table through shell::run_operation with a
 * FakeApp. One of them uses a GatedBackend whose reads block until the test opens a gate.
 */
#include "app/commands/camera.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "app/commands/image_files.hpp"
#include "camera/cameras.hpp"
#include "camera/fake/fake_camera.hpp"
#include "camera/fake/pattern.hpp"
#include "fake_app.hpp"
#include "image/jpeg.hpp"
#include "shell/operation.hpp"
#include "shell/runtime.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::Json;

namespace {

// The cases show that the index is the run of digits after the last "(", up to ")" or the end of
// the id. A leading "+" is accepted, while a sign alone, "-", blanks, non-ASCII digits, trailing
// junk or a value past 32 bits give 0. An id containing "No cameras" or "Error" anywhere,
// case-sensitive, gives nullopt.
TEST(CameraId, PlaceholdersAreRefusedAndTheIndexIsReadFromTheLastParenthesis) {
  struct Case {
    const char* id;
    std::optional<std::uint32_t> index;
  };
  const Case cases[] = {
      {"HD Webcam (0)", 0},
      {"HD Webcam (3)", 3},
      {"Cam (USB) (1)", 1},
      {"Cam (USB)", 0},  // the last parentheses hold no number
      {"Cam (+2)", 2},
      {"Cam (00001)", 1},
      {"Cam (4294967295)", 4294967295u},
      {"Cam (4294967296)", 0},
      {"Cam (99999999999999999999999)", 0},
      {"Cam (-1)", 0},
      {"Cam (+)", 0},
      {"Cam (-)", 0},
      {"Cam ( 1)", 0},
      {"Cam (1 )", 0},
      {"Cam ()", 0},
      {"Cam (\xd9\xa3)", 0},  // ARABIC-INDIC DIGIT THREE
      {"Cam (7", 7},          // no ")": to the end
      {"Cam (7x", 0},
      {"(5) trailing", 5},
      {"no parenthesis", 0},
      {"", 0},
      {"No cameras detected", std::nullopt},
      {"Error detecting cameras", std::nullopt},
      {"Errorless Cam (2)", std::nullopt},  // the word anywhere, even in a device name
      {"My No cameras thing (1)", std::nullopt},
      {"no cameras (1)", 1},  // the check is case-sensitive
  };
  // Streaming the id names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(app::camera_index_from_id(c.id), c.index) << c.id;
}

TEST(StreamId, IsTheIndexAndTheWholeSecondsAndNamesItsCamera) {
  using std::chrono::system_clock;
  // t lies 999 ms past a whole second; the id keeps only whole seconds, so it matches the id built
  // for 1700000000 s exactly, and a time before the epoch gives 0.
  const auto t = system_clock::time_point(1700000000s + 999ms);
  EXPECT_EQ(app::stream_id(2, t), "camera_2_1700000000");
  EXPECT_EQ(app::stream_id(2, t), app::stream_id(2, system_clock::time_point(1700000000s)));
  EXPECT_EQ(app::stream_id(0, system_clock::time_point(-5s)), "camera_0_0");

  struct Case {
    const char* id;
    std::optional<std::uint32_t> index;
  };
  // Unlike camera ids, a bad stream id gives nullopt rather than 0. This includes an index past 32
  // bits, a sign, an empty index, a missing second underscore or a capitalised prefix.
  const Case cases[] = {
      {"camera_0_1700000000", 0},
      {"camera_12_5", 12},
      {"camera_4294967295_1", 4294967295u},
      {"camera_4294967296_1", std::nullopt},
      {"camera__5", std::nullopt},
      {"camera_1", std::nullopt},
      {"camera_+1_5", std::nullopt},
      {"Camera_1_5", std::nullopt},
      {"", std::nullopt},
      {"x", std::nullopt},
  };
  // The streamed id names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(app::camera_index_from_stream_id(c.id), c.index) << c.id;
}

// A fake camera script in a folder of its own.
class CameraCommands : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place and returns null on failure; the ASSERT ends the test
  // before dir_ is set from an unfilled template.
  void SetUp() override {
    char tmpl[] = "/tmp/camera-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The Cameras and its backend are destroyed before the folder holding their script is removed.
    cameras_.reset();
    fs::remove_all(dir_);
  }

  // Cameras over the fake backend, with a script of the given devices. Streams settle at once
  // unless the test says otherwise.
  camera::Cameras& cameras(const Json& devices, const Json& extra = Json::object(),
                           camera::StreamTimes times = {0ms, 1000ms}) {
    Json script = extra;
    script["devices"] = devices;
    std::ofstream(dir_ / "script.json") << script.dump();
    // The old Cameras is released before the new backend is built, so only one fake is alive at a
    // time.
    cameras_.reset();
    auto backend = std::make_unique<camera::fake::FakeBackend>(dir_ / "script.json");
    // fake_ does not own the backend; it stays valid only while cameras_ holds it, which counts()
    // relies on.
    fake_ = backend.get();
    cameras_ = std::make_unique<camera::Cameras>(std::move(backend), times);
    return *cameras_;
  }
  camera::fake::Counts counts() const { return fake_->counts(); }

  // The name defaults to "Desk Cam" unless `more` sets one; the formats argument always replaces
  // any formats in `more`.
  static Json device(const Json& formats, const Json& more = Json::object()) {
    Json d = more;
    d["name"] = d.value("name", "Desk Cam");
    d["formats"] = formats;
    return d;
  }
  static Json format(const char* pixel, int w, int h, int fps = 30) {
    return {{"pixel", pixel}, {"width", w}, {"height", h}, {"fps", fps}};
  }

  fs::path dir_;
  camera::fake::FakeBackend* fake_ = nullptr;
  std::unique_ptr<camera::Cameras> cameras_;
};

// Checks the JPEG data-URL prefix, then base64-decodes the rest and decodes the JPEG into RGB
// pixels, three bytes a pixel. EXPECT rather than ASSERT lets decoding go on after a bad prefix.
image::RgbImage decode_url(const std::string& url) {
  const std::string prefix = "data:image/jpeg;base64,";
  EXPECT_EQ(url.rfind(prefix, 0), 0u);
  const std::string jpeg = app::base64_decode(url.substr(prefix.size()));
  return image::decode_jpeg({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
}

TEST_F(CameraCommands, ListsCamerasOrAPlaceholder) {
  // With no devices the list holds only the placeholder text.
  EXPECT_EQ(app::capture::available_cameras(cameras(Json::array())), std::vector<std::string>{"No cameras detected"});
  // A listed id is the device name plus its index in parentheses, even when the name already ends
  // in parentheses ("Cam (USB) (0)"); this is why camera_index_from_id reads the last parenthesis.
  EXPECT_EQ(app::capture::available_cameras(cameras(Json::array({device({}, {{"name", "Cam (USB)"}}), device({})}))),
            (std::vector<std::string>{"Cam (USB) (0)", "Desk Cam (1)"}));

  testing::internal::CaptureStderr();
  // enumerateError makes enumeration fail: the error goes to standard error and the list holds the
  // "Error detecting cameras" placeholder.
  const auto failed = app::capture::available_cameras(cameras(Json::array(), {{"enumerateError", "bus gone"}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error querying cameras: bus gone\n");
  EXPECT_EQ(failed, std::vector<std::string>{"Error detecting cameras"});
}

// A user outside the video group sees "No cameras detected"; standard error says why.
TEST_F(CameraCommands, ANodeThatMayNotBeOpenedIsNamedOnStandardError) {
  // openErrno 13 makes opening fail with EACCES; the device is left out of the list, and only that
  // errno adds the group hint.
  auto& cams = cameras(Json::array({device({}, {{"openErrno", 13}, {"node", "/dev/video0"}})}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::capture::available_cameras(cams), std::vector<std::string>{"No cameras detected"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open camera node /dev/video0: Permission denied (os error 13); the user may need to be in the "
            "group that owns it (usually video)\n");

  // Beside a camera that opens, it is still named; the list holds the one that opens.
  auto& two = cameras(Json::array({device({}, {{"openErrno", 16}}), device({}, {{"name", "Cam B"}})}));
  testing::internal::CaptureStderr();
  // The busy device is dropped and the one that opens is numbered from 0. Indices are therefore
  // positions among the devices that open, not in the script. The first device is reported at
  // /dev/video0 though its script sets no node.
  EXPECT_EQ(app::capture::available_cameras(two), std::vector<std::string>{"Cam B (0)"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open camera node /dev/video0: Device or resource busy (os error 16)\n");
}

TEST_F(CameraCommands, TheInitialiseLineNamesTheLayerInUse) {
  testing::internal::CaptureStdout();
  app::capture::initialize(cameras(Json::array()));
  // backend_for takes the automation flag and the script path; "0" gives the platform backend,
  // whose name shows in the second line.
  camera::Cameras platform(camera::backend_for("0", ""));
  app::capture::initialize(platform);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Camera system initialized (scripted fake capture layer)\n"
            "Camera system initialized (V4L2 capture layer)\n");
}

// Every picture is the centred square of the frame, whatever the pixel format: the fake draws
// a red band at the square's left edge and a blue one at its right edge.
TEST_F(CameraCommands, AFrameIsTheCentredSquareAsJpegInEveryPixelFormat) {
  struct Case {
    const char* pixel;
    int w, h;
  };
  const Case cases[] = {
      {"YUYV", 128, 72}, {"NV12", 96, 128}, {"RAWRGB", 81, 64}, {"RAWBGR", 64, 81}, {"MJPEG", 160, 90}};
  for (const auto& c : cases) {
    auto& cams = cameras(Json::array({device(Json::array({format(c.pixel, c.w, c.h)}))}));
    const auto picture = decode_url(app::capture::frame(cams, "Desk Cam (0)"));
    // The side is the shorter dimension: YUYV 128 x 72 gives a 72 x 72 picture, NV12 96 x 128
    // gives 96 x 96.
    const auto side = static_cast<std::uint32_t>(std::min(c.w, c.h));
    ASSERT_EQ(picture.width, side) << c.pixel;
    ASSERT_EQ(picture.height, side) << c.pixel;
    // Rows are laid out one after another, three bytes a pixel, so (x, y) starts at (y * side + x)
    // * 3.
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &picture.pixels[(std::size_t{y} * side + x) * 3]; };
    // Sampling half a marker width in from each edge at mid-height lands inside the coloured
    // bands.
    const std::uint32_t mid = side / 2, inset = camera::fake::marker_width(side) / 2;
    // The wide thresholds (above 200, below 60) leave room for lossy JPEG and the colour
    // conversion.
    EXPECT_GT(at(inset, mid)[0], 200) << c.pixel << ": the left edge is the red band";
    EXPECT_LT(at(inset, mid)[2], 60) << c.pixel;
    EXPECT_GT(at(side - 1 - inset, mid)[2], 200) << c.pixel << ": the right edge is the blue band";
    EXPECT_LT(at(side - 1 - inset, mid)[0], 60) << c.pixel;
  }
  // Streams are kept between requests; close_all releases them so each open is matched by a close.
  cameras_->close_all();
  EXPECT_EQ(counts().opens, counts().closes);
}

TEST_F(CameraCommands, EachFailingStepAnswersItsTextAndLeavesNoCameraOpen) {
  // 64 x 48 YUYV takes 2 bytes a pixel, 6144 bytes a frame; the corrupt case below sends 6143,
  // which is not a multiple of 4.
  const Json yuyv = Json::array({format("YUYV", 64, 48)});
  struct Case {
    const char* what;
    Json device;
    bool preview;  // start_camera_preview instead of get_camera_frame
    const char* error;
    bool kept = false;  // the device did nothing wrong: its stream stays for the next request
  };
  const Case cases[] = {
      {"frame: open", device(yuyv, {{"fail", {{"open", "no such thing"}}}}), false,
       "Failed to create camera: no such thing"},
      {"frame: start", device(yuyv, {{"fail", {{"start", "stream refused"}}}}), false,
       "Failed to open camera stream: stream refused"},
      {"frame: read", device(yuyv, {{"fail", {{"read", "cable pulled"}}}}), false,
       "Failed to capture frame: cable pulled"},
      {"frame: only grey", device(Json::array({format("GRAY", 64, 48)})), false,
       "Failed to create camera: the camera offers no format that can be converted to RGB"},
      {"frame: a corrupt MJPEG frame", device(Json::array({format("MJPEG", 64, 48)}), {{"frame", "corrupt"}}), false,
       "Failed to decode frame: "},
      {"frame: a YUYV frame short of one byte", device(yuyv, {{"frame", "corrupt"}}), false,
       "Failed to decode frame: YUYV frame of 6143 bytes is not a whole number of 4-byte groups"},
      {"frame: a 0 x 0 format", device(Json::array({format("RAWRGB", 0, 0)})), false,
       "Failed to encode JPEG: cannot encode an empty image", true},
      {"preview: open", device(yuyv, {{"fail", {{"open", "no such thing"}}}}), true,
       "Failed to initialize camera: no such thing"},
      {"preview: start", device(yuyv, {{"fail", {{"start", "stream refused"}}}}), true,
       "Failed to access camera: stream refused"},
      {"preview: start locked", device(yuyv, {{"fail", {{"start", "IMFCaptureEngine lockForConfiguration failed"}}}}),
       true, "Camera busy! Make sure no other Plexadrome instances or camera apps are running."},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    auto& cams = cameras(Json::array({c.device}));
    try {
      if (c.preview) {
        app::capture::start_preview(cams, "Desk Cam (0)");
      } else {
        app::capture::frame(cams, "Desk Cam (0)");
      }
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const app::CommandError& e) {
      // rfind(prefix, 0) == 0 is a starts-with test.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.what << ": " << e.what();
    }
    // counts().open is the number of streams open now: a failing step must have closed its stream
    // unless the case keeps it.
    EXPECT_EQ(counts().open, c.kept ? 1u : 0u) << c.what;
    cameras_->close_all();
    // Each case gets a new backend from cameras(), so the counts are per case.
    EXPECT_EQ(counts().opens, counts().closes) << c.what;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // libjpeg's complaints stay in the texts

  // A camera that cannot be stopped still answers its picture, and is released.
  auto& cams = cameras(Json::array({device(yuyv, {{"fail", {{"stop", "stuck"}}}})}));
  // The frame's stream is kept and reused by the preview; a failing stop does not stop close_all
  // from counting the close.
  EXPECT_NO_THROW(app::capture::frame(cams, "Desk Cam (0)"));
  EXPECT_NO_THROW(app::capture::start_preview(cams, "Desk Cam (0)"));
  cams.close_all();
  EXPECT_EQ(counts().closes, 1u);
  // An index with no device.
  EXPECT_THROW(app::capture::photo(cams, "Desk Cam (7)"), app::CommandError);
  // Placeholders never reach a device.
  for (const char* id : {"No cameras detected", "Error detecting cameras"}) {
    // All three functions take (cameras, id, options), so they share one loop; {} passes the
    // default options.
    for (auto run : {app::capture::frame, app::capture::photo, app::capture::start_preview}) {
      try {
        run(cams, id, {});
        ADD_FAILURE() << id;
      } catch (const app::CommandError& e) {
        EXPECT_STREQ(e.what(), "No valid camera available");
      }
    }
  }
  EXPECT_EQ(counts().opens, 1u);
}

TEST_F(CameraCommands, AHungCameraTimesOut) {
  auto& cams = cameras(Json::array({device(Json::array({format("YUYV", 64, 48)}), {{"delayMs", {{"read", 60000}}}})}));
  try {
    // The first member of Options is the frame timeout; 50 ms against a 60 s read delay forces the
    // timeout path.
    app::capture::frame(cams, "Desk Cam (0)", {50ms});
    ADD_FAILURE() << "a frame";
  } catch (const app::CommandError& e) {
    EXPECT_STREQ(e.what(), "Failed to capture frame: timed out after 50 ms waiting for a frame");
  }
  // The timed-out stream was closed rather than kept.
  EXPECT_EQ(counts().closes, 1u);  // a stream that failed is not kept
}

// One damaged frame is passed over for the next; a run of them fails the request.
TEST_F(CameraCommands, ADamagedFrameIsPassedOverAndOnlyARunOfThemFails) {
  const Json mjpeg = Json::array({format("MJPEG", 64, 48)});
  // damageEvery 2 damages every second frame, so each request reads one damaged frame and then a
  // whole one. After n requests that is 2n reads. The width is 48, the shorter side of 64 x 48.
  auto& cams = cameras(Json::array({device(mjpeg, {{"damageEvery", 2}})}));
  for (std::uint64_t n = 1; n <= 2; ++n) {
    EXPECT_EQ(decode_url(app::capture::frame(cams, "Desk Cam (0)")).width, 48u);
    EXPECT_EQ(counts().reads, 2 * n) << "a damaged frame, then a whole one";
  }
  // Both requests used one stream that stayed open between them.
  EXPECT_EQ(counts().opens, 1u);

  // Replaces the Cameras; every frame from this device is corrupt.
  cameras(Json::array({device(mjpeg, {{"frame", "corrupt"}})}));
  try {
    app::capture::frame(*cameras_, "Desk Cam (0)");
    ADD_FAILURE() << "a picture from damaged frames";
  } catch (const app::CommandError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to decode frame: ", 0), 0u) << e.what();
  }
  // The request gives up after exactly damaged_run consecutive damaged frames, then closes the
  // stream.
  EXPECT_EQ(counts().reads, static_cast<std::uint64_t>(app::capture::Options{}.damaged_run));
  EXPECT_EQ(counts().open, 0u);
}

// The preview's poll and a photo ask for the same exclusive camera at once: they take turns
// on one stream instead of one finding it busy.
TEST_F(CameraCommands, RequestsForOneDeviceTakeTurns) {
  // An exclusive device with a 20 ms read keeps each request busy long enough for the six threads
  // to overlap.
  auto& cams = cameras(Json::array(
      {device(Json::array({format("MJPEG", 64, 48)}), {{"exclusive", true}, {"delayMs", {{"read", 20}}}})}));
  std::vector<std::future<std::string>> runs;
  runs.reserve(6);
  // photo logs a line for each call; capturing stdout keeps that out of the test output.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 6; ++i) {
    runs.push_back(std::async(std::launch::async, [&cams, i]() -> std::string {
      try {
        // Odd i takes a photo and even i a frame, so both kinds contend for the device.
        return i % 2 ? app::capture::photo(cams, "Desk Cam (0)") : app::capture::frame(cams, "Desk Cam (0)");
      } catch (const std::exception& e) {
        return e.what();
      }
    }));
  }
  std::vector<std::string> answers;
  answers.reserve(runs.size());
  // Only the first 60 characters are kept, enough for the prefix check and short failure texts.
  for (auto& r : runs) answers.push_back(r.get().substr(0, 60));
  testing::internal::GetCapturedStdout();
  for (const auto& a : answers) EXPECT_EQ(a.rfind("data:image/jpeg;base64,", 0), 0u) << a;
  // One open for six overlapping requests: they queued on one stream instead of opening the
  // exclusive device again.
  EXPECT_EQ(counts().opens, 1u);
  EXPECT_GE(counts().reads, 6u);
}

TEST_F(CameraCommands, LogLinesNameTheCallAndAreQuotedWhenTheyHoldControlCharacters) {
  auto& cams = cameras(Json::array({device(Json::array({format("YUYV", 64, 48)}))}));
  testing::internal::CaptureStdout();
  const std::string sid = app::capture::start_preview(cams, "Desk Cam (0)");
  // The frame and photo reuse the preview's stream; frame logs nothing, as the expected output
  // shows.
  app::capture::frame(cams, "Desk Cam (0)");
  app::capture::photo(cams, "Desk Cam (0)");
  EXPECT_EQ(counts().open, 1u);  // the preview's stream runs between requests
  app::capture::stop_preview(cams, sid);
  EXPECT_EQ(counts().open, 0u);
  // Unknown, empty or odd stream ids are still logged and do not fail.
  app::capture::stop_preview(cams, "");
  app::capture::stop_preview(cams, "a\nb");
  app::capture::stop_preview(cams, "a\xc2\x85z");  // U+0085, a C1 control that ends a line for some readers
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Starting camera preview for: Desk Cam (0)\n"
            "Camera preview ready - stream ID: " +
                sid +
                "\n"
                "Capturing photo from camera: Desk Cam (0)\n"
                "Stopping camera preview: " +
                sid +
                "\n"
                "Stopping camera preview: \n"
                "Stopping camera preview: \"a\\nb\"\n"
                "Stopping camera preview: \"a\\u{85}z\"\n");
  EXPECT_EQ(sid.rfind("camera_0_", 0), 0u);
  EXPECT_EQ(counts().open, 0u);
}

// Runs one command through the default table, which uses the process's cameras, and blocks until
// its reply. The promise lives on this stack, so the final get() must come before returning.
// find_operation's result is dereferenced, so name must be in the table.
std::string call(shell::AppHandle* app, const std::string& name, const Json& args) {
  std::promise<std::string> answer;
  shell::CommandRequest req;
  req.name = name;
  req.payload = args;
  req.app = app;
  req.reply = std::make_shared<shell::CallbackReply>([&answer](std::string env) { answer.set_value(std::move(env)); });
  const auto table = app::camera_commands();
  shell::run_operation(*shell::find_operation(table, name), std::move(req),
                       shell::RunnerTexts("command {name} failed"));
  return answer.get_future().get();
}

// The table's entries read their arguments and reach the process's cameras, which are the
// scripted fake only under automation with a script named.
TEST_F(CameraCommands, TheTableRunsOnTheRuntimeOverTheProcessCameras) {
  Json script = {{"devices", Json::array({device(Json::array({format("NV12", 64, 48)}))})}};
  std::ofstream(dir_ / "process.json") << script.dump();
  // The fake is chosen from these two variables when the process's cameras are built.
  setenv("PLEXADROME_AUTOMATION", "1", 1);
  setenv("PLEXADROME_FAKE_CAMERA", (dir_ / "process.json").c_str(), 1);
  fakes::FakeApp fake_app;
  testing::internal::CaptureStdout();
  // Replies are JSON envelopes: {"ok":true,"value":...} on success and {"ok":false,"error":...} on
  // failure.
  EXPECT_EQ(call(&fake_app, "initialize_camera_system", Json::object()), R"({"ok":true,"value":null})");
  EXPECT_EQ(call(&fake_app, "get_available_cameras", Json::object()), R"x({"ok":true,"value":["Desk Cam (0)"]})x");
  const Json frame = Json::parse(call(&fake_app, "get_camera_frame", {{"cameraId", "Desk Cam (0)"}}));
  EXPECT_EQ(decode_url(frame["value"].get<std::string>()).width, 48u);
  EXPECT_EQ(call(&fake_app, "stop_camera_preview", {{"streamId", "x"}}), R"({"ok":true,"value":null})");
  // An integer where a string is expected is refused while the arguments are read, with the
  // argument and command named.
  EXPECT_EQ(
      call(&fake_app, "capture_photo_from_camera", {{"cameraId", 5}}),
      R"({"ok":false,"error":"invalid args `cameraId` for command `capture_photo_from_camera`: invalid type: integer `5`, expected a string"})");
  EXPECT_EQ(call(&fake_app, "start_camera_preview", {{"cameraId", "No cameras detected"}}),
            R"({"ok":false,"error":"No valid camera available"})");
  testing::internal::GetCapturedStdout();

  EXPECT_NE(camera::backend_for("0", "x.json"), nullptr);  // the platform's, which opens nothing yet
  // Only an automation flag of "1" together with a non-empty script path gives the fake; "0", an
  // empty path or a null flag give the platform backend.
  EXPECT_NE(dynamic_cast<camera::fake::FakeBackend*>(camera::backend_for("1", "x.json").get()), nullptr);
  EXPECT_EQ(dynamic_cast<camera::fake::FakeBackend*>(camera::backend_for("1", "").get()), nullptr);
  EXPECT_EQ(dynamic_cast<camera::fake::FakeBackend*>(camera::backend_for(nullptr, "x.json").get()), nullptr);
}

// A camera whose frames come only when the test lets them.
class GatedBackend final : public camera::Backend {
 public:
  std::mutex mutex;
  std::condition_variable changed;
  bool open_gate = false;
  int waiting_reads = 0;

  std::string name() const override { return "gated"; }
  camera::Enumeration enumerate() override { return {{{"Gated", 0}}, {}}; }
  // The index and format request are ignored; every open returns a new gated device.
  std::unique_ptr<camera::Device> open(std::uint32_t, const camera::FormatRequest&) override {
    return std::make_unique<Device>(*this);
  }

 private:
  class Device final : public camera::Device {
   public:
    explicit Device(GatedBackend& gate) : gate_(gate) {}
    const camera::Format& format() const override { return format_; }
    void start() override {}
    void stop() override {}
    camera::Frame read_frame(std::chrono::steady_clock::time_point) override {
      std::unique_lock lock(gate_.mutex);
      // Counting and notifying before the wait lets the test see that a read is blocked.
      ++gate_.waiting_reads;
      gate_.changed.notify_all();
      // Blocks until open_gate is set under the mutex; the predicate guards against spurious
      // wakeups.
      gate_.changed.wait(lock, [this] { return gate_.open_gate; });
      // A uniform grey 8 x 8 RGB frame: 8 * 8 * 3 bytes, each 128.
      return {std::vector<std::uint8_t>(std::size_t{8} * 8 * 3, 128), camera::PixelFormat::rgb, 8, 8};
    }

   private:
    GatedBackend& gate_;
    camera::Format format_{camera::PixelFormat::rgb, 8, 8, {30, 1}};
  };
};

// Like call(), but the promise is held by the reply callback through a shared_ptr, so it outlives
// this function, which returns the future at once.
std::future<std::string> call_async(fakes::FakeApp& app, const shell::OperationTable& table, const std::string& name,
                                    const Json& args) {
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  shell::CommandRequest req;
  req.name = name;
  req.payload = args;
  req.app = &app;
  req.reply = std::make_shared<shell::CallbackReply>([answer](std::string env) { answer->set_value(std::move(env)); });
  shell::run_operation(*shell::find_operation(table, name), std::move(req),
                       shell::RunnerTexts("command {name} failed"));
  return future;
}

// Thirty frame requests wait for a camera that gives no frame; an image command, which shares
// no pool with them, answers meanwhile.
TEST_F(CameraCommands, RequestsWaitingForACameraHoldNoThreadOfTheImageCommands) {
  auto backend = std::make_unique<GatedBackend>();
  GatedBackend& gate = *backend;
  camera::Cameras cams(std::move(backend), {0ms, 1000ms});
  // Thirty camera requests far outnumber these few runtime threads, so if waiting reads held
  // runtime threads, the image command could not run.
  shell::Runtime runtime(2, 2);
  fakes::FakeApp app(dir_, runtime);
  const auto camera_table = app::camera_commands(cams);
  const auto image_table = app::image_file_commands();

  std::vector<std::future<std::string>> frames;
  frames.reserve(30);
  for (int i = 0; i < 30; ++i)
    frames.push_back(call_async(app, camera_table, "get_camera_frame", {{"cameraId", "Gated (0)"}}));
  {
    std::unique_lock lock(gate.mutex);
    // Waits until at least one read is blocked in the gate; 60 s bounds the wait so a fault fails
    // here.
    ASSERT_TRUE(gate.changed.wait_for(lock, 60s, [&] { return gate.waiting_reads > 0; }));
  }
  auto image = call_async(app, image_table, "get_background_image_path", {{"fileName", "a.png"}});
  // Far longer than any answer takes: a fault fails here instead of hanging.
  const bool answered = image.wait_for(60s) == std::future_status::ready;
  std::size_t frames_answered = 0;
  // wait_for(0s) only polls: it counts frames already answered while the gate was still shut.
  for (auto& f : frames) frames_answered += f.wait_for(0s) == std::future_status::ready;
  {
    // The gate is opened before the assertions, so a failing ASSERT, which returns early, does not
    // leave the thirty reads blocked.
    std::lock_guard lock(gate.mutex);
    gate.open_gate = true;
  }
  gate.changed.notify_all();
  ASSERT_TRUE(answered) << "the image command waited for the camera";
  EXPECT_EQ(Json::parse(image.get())["value"], (dir_ / "images" / "a.png").string());
  EXPECT_EQ(frames_answered, 0u);
  for (auto& f : frames) EXPECT_TRUE(Json::parse(f.get())["ok"].get<bool>());
  // Stops the runtime's threads while cams and app, which they use, are still alive.
  runtime.shutdown();
}

}  // namespace
