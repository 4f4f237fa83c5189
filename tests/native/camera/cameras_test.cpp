#include "camera/cameras.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "camera/convert.hpp"
#include "camera/fake/fake_camera.hpp"
#include "camera/fake/pattern.hpp"
#include "camera/format_choice.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using camera::PixelFormat;

// Waits for the condition; gives up after a long while so that a fault fails instead of hanging.
bool eventually(const std::function<bool()>& condition) {
  const auto give_up = Clock::now() + 30s;
  while (!condition()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class KeptStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cameras-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    cameras_.reset();
    fs::remove_all(dir_);
  }

  // One fake device offering MJPEG 160x120 and YUYV 64x48, both at 50 frames a second.
  camera::Cameras& cameras(const Json& more, camera::StreamTimes times) {
    Json device = more;
    device["name"] = "Desk Cam";
    device["formats"] = Json::array({{{"pixel", "MJPEG"}, {"width", 160}, {"height", 120}, {"fps", 50}},
                                     {{"pixel", "YUYV"}, {"width", 64}, {"height", 48}, {"fps", 50}}});
    std::ofstream(dir_ / "script.json")
        << Json{{"devices", Json::array({device})}, {"countsFile", (dir_ / "counts.json").string()}}.dump();
    cameras_.reset();
    auto backend = std::make_unique<camera::fake::FakeBackend>(dir_ / "script.json");
    fake_ = backend.get();
    cameras_ = std::make_unique<camera::Cameras>(std::move(backend), times);
    return *cameras_;
  }
  camera::fake::Counts counts() const { return fake_->counts(); }
  // What the fake wrote last, readable once the cameras and their backend are gone.
  Json written_counts() const { return Json::parse(std::ifstream(dir_ / "counts.json")); }

  fs::path dir_;
  camera::fake::FakeBackend* fake_ = nullptr;
  std::unique_ptr<camera::Cameras> cameras_;
};

camera::Frame frame_of(camera::Cameras& cams, const camera::FormatRequest& request = camera::rgb_frame_formats()) {
  auto turn = cams.take(0, request);
  turn.start();
  return turn.read(Clock::now() + 5s);
}

// The red band at the left edge of the fake's square: bright once the exposure has settled.
int red_band(const camera::Frame& frame) {
  const auto square = camera::to_rgb_square(frame);
  const std::uint32_t inset = camera::fake::marker_width(square.width) / 2;
  return square.pixels[(std::size_t{square.height / 2} * square.width + inset) * 3];
}

// The fake starts slowly and its first frames are dark. A stream is only read once it has
// settled, so the first frame answered is a bright one; without a settle time it is dark.
TEST_F(KeptStreams, AFreshStreamAnswersOnlyOnceItHasSettled) {
  struct Case {
    int dark_ms;
    std::chrono::milliseconds settle;
    bool bright;
  };
  for (const Case c : {Case{250, camera::StreamTimes{}.settle, true}, Case{60000, 0ms, false}}) {
    auto& cams = cameras({{"delayMs", {{"start", 200}}}, {"darkMs", c.dark_ms}}, {c.settle, 1000ms});
    const auto frame = frame_of(cams);
    EXPECT_EQ(red_band(frame) > 200, c.bright) << "settle " << c.settle.count() << " ms: " << red_band(frame);
    if (c.bright) {
      EXPECT_GT(counts().reads, 1u) << "the dark frames were read and dropped";
    }
  }
}

// The preview's frames and a photo are read from one stream; it is closed when it has been idle,
// and the next request opens the device again.
TEST_F(KeptStreams, OneStreamServesRequestsUntilItIsIdle) {
  auto& cams = cameras(Json::object(), {0ms, 100ms});
  for (int i = 0; i < 4; ++i) frame_of(cams);
  EXPECT_EQ(counts().opens, 1u);
  EXPECT_EQ(counts().open, 1u);
  ASSERT_TRUE(eventually([&] { return counts().open == 0; })) << "the idle stream was never closed";
  EXPECT_EQ(counts().closes, 1u);
  frame_of(cams);
  EXPECT_EQ(counts().opens, 2u);
  cameras_.reset();  // the cameras close what runs when they go
  EXPECT_EQ(written_counts()["opens"], 2);
  EXPECT_EQ(written_counts()["closes"], 2);
}

TEST_F(KeptStreams, AnotherFormatOrAnAskToCloseEndsTheStream) {
  auto& cams = cameras(Json::object(), {0ms, 60s});
  EXPECT_EQ(frame_of(cams).pixel, PixelFormat::mjpeg);
  EXPECT_EQ(frame_of(cams, {{PixelFormat::yuyv}}).pixel, PixelFormat::yuyv);
  EXPECT_EQ(counts().opens, 2u);
  EXPECT_EQ(counts().closes, 1u);
  cams.close(1);  // another device: nothing to close
  EXPECT_EQ(counts().open, 1u);
  cams.close(0);
  EXPECT_EQ(counts().open, 0u);
  EXPECT_EQ(counts().opens, counts().closes);
}

// A stream whose read failed is not kept: the next request starts afresh.
TEST_F(KeptStreams, AFailedReadClosesTheStream) {
  auto& cams = cameras({{"delayMs", {{"read", 60000}}}}, {0ms, 60s});
  {
    auto turn = cams.take(0, camera::rgb_frame_formats());
    turn.start();
    EXPECT_THROW(turn.read(Clock::now() + 30ms), camera::FrameTimeout);
  }
  EXPECT_EQ(counts().open, 0u);
  EXPECT_EQ(counts().closes, 1u);
}

// A device that hands over at once the frames it took 0, 100 and 400 ms after its start: how
// late a frame is read does not make a dark one a settled one.
class BacklogBackend final : public camera::Backend {
 public:
  std::string name() const override { return "backlog"; }
  camera::Enumeration enumerate() override { return {}; }
  std::unique_ptr<camera::Device> open(std::uint32_t, const camera::FormatRequest&) override {
    return std::make_unique<Device>();
  }

 private:
  class Device final : public camera::Device {
   public:
    const camera::Format& format() const override { return format_; }
    void start() override { started_ = Clock::now(); }
    void stop() override {}
    camera::Frame read_frame(Clock::time_point) override {
      const auto taken = started_ + std::chrono::milliseconds(offsets_[std::min<std::size_t>(next_++, 2)]);
      return {{static_cast<std::uint8_t>(next_)}, PixelFormat::rgb, 1, 1, taken};
    }

   private:
    camera::Format format_{PixelFormat::rgb, 1, 1, {30, 1}};
    Clock::time_point started_;
    std::size_t next_ = 0;
    int offsets_[3] = {0, 100, 400};
  };
};

TEST(SettleTime, CountsFromWhenAFrameWasTakenNotWhenItCame) {
  camera::Cameras cams(std::make_unique<BacklogBackend>(), {300ms, 1000ms});
  auto turn = cams.take(0, camera::rgb_frame_formats());
  turn.start();
  EXPECT_EQ(turn.read(Clock::now() + 5s).bytes, std::vector<std::uint8_t>{3});
}

}  // namespace
