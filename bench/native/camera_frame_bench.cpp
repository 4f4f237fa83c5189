// The bare cost of one preview frame: conversion of the centred square to RGB, the JPEG encode at
// quality 75 and the Base64 data URL, in a loop over frames built once (the limit the command
// can reach), beside the whole command body over the fake camera in-process (the device's turn
// on its running stream, read, convert, crop, encode). The fake makes frames far faster than
// they are asked for, so no call waits for the next one. Prints median and p95 per pixel format
// and size. Then (not with --json) how long an image command takes while 30 frame requests
// wait for a camera that takes 700 ms per frame, against the same command with no camera
// request waiting.
//
//   build/camera_frame_bench [rounds] [--json]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/base64.hpp"
#include "app/commands/camera.hpp"
#include "app/commands/image_files.hpp"
#include "camera/cameras.hpp"
#include "camera/convert.hpp"
#include "camera/fake/encoders.hpp"
#include "camera/fake/fake_camera.hpp"
#include "camera/fake/pattern.hpp"
#include "image/jpeg.hpp"
#include "shell/app_handle.hpp"
#include "shell/operation.hpp"
#include "shell/runtime.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// An application without windows: a data folder and the default runtime.
class BenchApp final : public shell::AppHandle {
 public:
  explicit BenchApp(fs::path data) : data_(std::move(data)) {}
  std::optional<fs::path> app_data_dir() const override { return data_; }
  const std::string& identifier() const override { return id_; }
  shell::Runtime& runtime() override { return runtime_; }
  std::optional<std::string> create_window(const shell::WindowSpec&, std::function<void(shell::WindowEvent)>) override {
    return "no windows here";
  }
  void emit(const std::string&, const shell::Json&) override {}

 private:
  fs::path data_;
  std::string id_ = "kordo";
  shell::Runtime runtime_;
};

// Runs one command of the table and answers a future of its reply's envelope.
std::shared_future<std::string> call(BenchApp& app, const shell::OperationTable& table, const std::string& name,
                                     const shell::Json& args) {
  auto answer = std::make_shared<std::promise<std::string>>();
  shell::CommandRequest req;
  req.name = name;
  req.payload = args;
  req.app = &app;
  req.reply = std::make_shared<shell::CallbackReply>([answer](std::string env) { answer->set_value(std::move(env)); });
  auto future = answer->get_future().share();
  shell::run_operation(*shell::find_operation(table, name), std::move(req), shell::RunnerTexts("{name} failed"));
  return future;
}

// Median and largest time of get_background_image_data on a small file, with `waiting` frame
// requests queued for a camera that takes 700 ms per frame.
std::pair<double, double> image_command_beside(int waiting, const fs::path& dir) {
  const nlohmann::json script = {{"devices",
                                  {{{"name", "Slow Cam"},
                                    {"formats", {{{"pixel", "YUYV"}, {"width", 640}, {"height", 480}, {"fps", 30}}}},
                                    {"delayMs", {{"read", 700}}}}}}};
  std::ofstream(dir / "slow.json") << script.dump();
  camera::Cameras cams(std::make_unique<camera::fake::FakeBackend>(dir / "slow.json"), {std::chrono::milliseconds(0)});
  BenchApp app(dir / "kordo");
  const auto camera_table = app::camera_commands(cams);
  const auto image_table = app::image_file_commands();
  std::vector<std::shared_future<std::string>> frames;
  frames.reserve(static_cast<std::size_t>(waiting));
  for (int i = 0; i < waiting; ++i)
    frames.push_back(call(app, camera_table, "get_camera_frame", {{"cameraId", "Slow Cam (0)"}}));
  for (int warm = 0; warm < 3; ++warm)
    call(app, image_table, "get_background_image_data", {{"fileName", "small.png"}}).wait();
  std::vector<double> times;
  for (int r = 0; r < 20; ++r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t = Clock::now();
    call(app, image_table, "get_background_image_data", {{"fileName", "small.png"}}).wait();
    times.push_back(ms_since(t));
  }
  for (auto& f : frames) f.wait();
  app.runtime().shutdown();
  return {quantile(times, 0.5), *std::max_element(times.begin(), times.end())};
}

struct Config {
  const char* pixel;
  camera::PixelFormat format;
  std::uint32_t width, height;
};

int run(int argc, char** argv) {
  int rounds = 40;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") {
      json = true;
    } else {
      rounds = std::max(5, std::atoi(argv[i]));
    }
  }
  const Config configs[] = {
      {"YUYV", camera::PixelFormat::yuyv, 640, 480},    {"YUYV", camera::PixelFormat::yuyv, 1280, 720},
      {"YUYV", camera::PixelFormat::yuyv, 1920, 1080},  {"MJPEG", camera::PixelFormat::mjpeg, 640, 480},
      {"MJPEG", camera::PixelFormat::mjpeg, 1280, 720}, {"MJPEG", camera::PixelFormat::mjpeg, 1920, 1080},
  };
  char tmpl[] = "/tmp/camera-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;

  nlohmann::json out = nlohmann::json::array();
  if (!json) {
    std::printf("one preview frame, %d rounds: median / p95 in ms\n", rounds);
    std::printf("  %-18s %20s %24s\n", "format", "native loop", "command over the fake");
  }
  for (const auto& c : configs) {
    // The same frames the fake camera hands out, built once.
    std::vector<camera::Frame> frames;
    for (std::uint64_t n = 0; n < 4; ++n) {
      frames.push_back({camera::fake::encode_frame(camera::fake::pattern(c.width, c.height, n), c.format), c.format,
                        c.width, c.height});
    }
    std::vector<double> bare;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
      const auto t = Clock::now();
      const auto square = camera::to_rgb_square(frames[static_cast<std::size_t>(r) % frames.size()]);
      const std::string jpeg = image::encode_jpeg(square, app::kCaptureJpegQuality);
      std::string url = "data:image/jpeg;base64,";
      app::base64_encode_append(url, jpeg);
      sink += url.size();
      bare.push_back(ms_since(t));
    }

    const nlohmann::json script = {
        {"devices",
         {{{"name", "Bench Cam"},
           {"formats", {{{"pixel", c.pixel}, {"width", c.width}, {"height", c.height}, {"fps", 10000}}}}}}}};
    std::ofstream(dir / "script.json") << script.dump();
    camera::Cameras cams(std::make_unique<camera::fake::FakeBackend>(dir / "script.json"));
    for (int warm = 0; warm < 4; ++warm) sink += app::capture::frame(cams, "Bench Cam (0)").size();
    std::vector<double> whole;
    for (int r = 0; r < rounds; ++r) {
      const auto t = Clock::now();
      sink += app::capture::frame(cams, "Bench Cam (0)").size();
      whole.push_back(ms_since(t));
    }

    const std::string name = std::string(c.pixel) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    out.push_back({{"format", name},
                   {"native_median", quantile(bare, 0.5)},
                   {"native_p95", quantile(bare, 0.95)},
                   {"command_median", quantile(whole, 0.5)},
                   {"command_p95", quantile(whole, 0.95)}});
    if (!json) {
      std::printf("  %-18s %9.2f / %7.2f %13.2f / %7.2f\n", name.c_str(), quantile(bare, 0.5), quantile(bare, 0.95),
                  quantile(whole, 0.5), quantile(whole, 0.95));
    }
    if (sink == 0) return 1;
  }
  if (json) {
    std::printf("%s\n", out.dump().c_str());
  } else {
    fs::create_directories(dir / "kordo" / "images");
    std::ofstream(dir / "kordo" / "images" / "small.png") << std::string(20000, 'x');
    const auto alone = image_command_beside(0, dir);
    const auto beside = image_command_beside(30, dir);
    std::printf("\nget_background_image_data of a 20 KB file, 20 calls: median / largest in ms\n");
    std::printf("  %-44s %7.2f / %7.2f\n", "no camera request waiting", alone.first, alone.second);
    std::printf("  %-44s %7.2f / %7.2f\n", "30 frame requests waiting (700 ms a frame)", beside.first, beside.second);
  }
  fs::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "camera_frame_bench: %s\n", e.what());
    return 1;
  }
}
