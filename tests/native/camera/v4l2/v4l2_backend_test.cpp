#include "camera/v4l2/v4l2_backend.hpp"

#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/format_choice.hpp"

namespace {

using camera::PixelFormat;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every open in these tests asks for the pixel formats that can be converted to RGB.
const camera::FormatRequest& request = camera::rgb_frame_formats();

// A scripted V4L2 driver behind the backend's system-call seam.
struct FakeNode {
  std::string path;
  std::string card;
  // A node listed as a camera must report capture and streaming; tests replace these bits to make
  // metadata or output nodes.
  std::uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  bool device_caps = true;  // the driver fills device_caps (and says so)
  // A nonzero value makes open fail with that errno; s_fmt_errno does the same for VIDIOC_S_FMT
  // only.
  int open_errno = 0;
  int s_fmt_errno = 0;
  struct Size {
    std::uint32_t w, h;
    // Each pair is num/den seconds per frame, so {1, 30} means 30 frames a second.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals;  // seconds per frame, num/den
  };
  struct Fmt {
    std::uint32_t fourcc;
    std::vector<Size> sizes;  // listed one by one, unless a range is given; their intervals either way
    // When set, frame-size enumeration answers this one stepwise entry, while frame intervals are
    // still looked up in sizes.
    std::optional<v4l2_frmsize_stepwise> range = std::nullopt;
  };
  std::vector<Fmt> formats;
  bool lists_sizes = true;    // the driver answers VIDIOC_ENUM_FRAMESIZES
  v4l2_pix_format current{};  // what VIDIOC_G_FMT answers
  v4l2_fract current_interval{};
  // S_FMT answers bytesperline as width times bytes per pixel plus this, so each line carries this
  // many extra bytes.
  std::uint32_t padding = 0;  // bytes added to every line
};

class FakeDriver final : public camera::v4l2::Sys {
 public:
  std::vector<FakeNode> nodes;
  // DQBUF takes frames from the front; poll reports ready while any remain.
  std::deque<std::vector<std::uint8_t>> frames;  // what the next frames hold, padding included
  // What the backend did.
  std::vector<std::string> opened;
  // open_fds goes up in open and down in close, and mapped does the same for mmap and munmap.
  // freed counts VIDIOC_REQBUFS with a count of 0.
  int open_fds = 0, mapped = 0, streamoff = 0, freed = 0;
  std::vector<int> poll_timeouts;
  // The timestamp is the first byte in seconds plus 500000 microseconds, so a first byte of 4
  // gives 4.5 s.
  bool monotonic_stamps = false;  // frames carry the time they were taken: the first byte's seconds
  v4l2_pix_format set{};
  v4l2_fract timeperframe{};

  std::vector<std::string> video_nodes() override {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.path);
    return out;
  }
  // The descriptor is 100 plus the node's index, which ioctl turns back into the node; a path not
  // listed fails with ENOENT.
  int open(const std::string& path) override {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].path != path) continue;
      if (nodes[i].open_errno) return errno = nodes[i].open_errno, -1;
      opened.push_back(path);
      ++open_fds;
      return static_cast<int>(100 + i);
    }
    return errno = ENOENT, -1;
  }
  int close(int) override { return --open_fds, 0; }
  // QUERYBUF hands out index * 65536 as the offset, so dividing by 65536 finds the buffer. A
  // length other than that buffer's size fails with EINVAL.
  void* mmap(std::size_t length, int, off_t offset) override {
    const auto i = static_cast<std::size_t>(offset / 65536);
    if (i >= buffers_.size() || length != buffers_[i].size()) return errno = EINVAL, MAP_FAILED;
    ++mapped;
    return buffers_[i].data();
  }
  int munmap(void*, std::size_t) override { return --mapped, 0; }
  // It never waits: it records the timeout and reports ready only while frames are queued, so a
  // read with none must time out on its own deadline.
  int poll(int, int timeout_ms) override {
    poll_timeouts.push_back(timeout_ms);
    return frames.empty() ? 0 : 1;
  }

  int ioctl(int fd, unsigned long request, void* arg) override {
    // Only descriptors returned by open are valid here; any other would index past the nodes.
    FakeNode& node = nodes[static_cast<std::size_t>(fd - 100)];
    switch (request) {
      // With device_caps, capabilities holds the whole device's bits, including metadata capture
      // and the DEVICE_CAPS flag, while device_caps holds only this node's. Without it,
      // capabilities alone describes the node.
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof *cap);
        // The card name is cut to leave room for the terminating zero the memset put there.
        std::memcpy(cap->card, node.card.data(), std::min(node.card.size(), sizeof cap->card - 1));
        if (node.device_caps) {
          cap->capabilities = node.caps | V4L2_CAP_DEVICE_CAPS | V4L2_CAP_META_CAPTURE;  // what the whole device can
          cap->device_caps = node.caps;
        } else {
          cap->capabilities = node.caps;
        }
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* d = static_cast<v4l2_fmtdesc*>(arg);
        // An index past the last format returns EINVAL, which ends the listing.
        if (d->index >= node.formats.size()) return errno = EINVAL, -1;
        d->pixelformat = node.formats[d->index].fourcc;
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        const auto* f = find(node, s->pixel_format);
        if (!node.lists_sizes || !f) return errno = EINVAL, -1;
        if (f->range) {
          // A stepwise answer has only index 0; asking for index 1 returns EINVAL.
          if (s->index > 0) return errno = EINVAL, -1;
          s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
          s->stepwise = *f->range;
          return 0;
        }
        if (s->index >= f->sizes.size()) return errno = EINVAL, -1;
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete = {f->sizes[s->index].w, f->sizes[s->index].h};
        return 0;
      }
      // G_FMT and G_PARM report the node's current format and interval, which a driver without
      // size lists relies on.
      case VIDIOC_G_FMT: static_cast<v4l2_format*>(arg)->fmt.pix = node.current; return 0;
      case VIDIOC_G_PARM:
        static_cast<v4l2_streamparm*>(arg)->parm.capture.timeperframe = node.current_interval;
        return 0;
      case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* iv = static_cast<v4l2_frmivalenum*>(arg);
        const auto* f = find(node, iv->pixel_format);
        // Only the listed sizes have intervals, so a size reached only through a range gets
        // EINVAL; an unknown fourcc loops over nothing.
        for (const auto& s : f ? f->sizes : std::vector<FakeNode::Size>{}) {
          if (s.w != iv->width || s.h != iv->height) continue;
          if (iv->index >= s.intervals.size()) break;
          iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
          iv->discrete = {s.intervals[iv->index].first, s.intervals[iv->index].second};
          return 0;
        }
        return errno = EINVAL, -1;
      }
      case VIDIOC_S_FMT: {
        if (node.s_fmt_errno) return errno = node.s_fmt_errno, -1;
        auto* fmt = static_cast<v4l2_format*>(arg);
        // YUYV counts 2 bytes per pixel and everything else 1, so a 4-wide NV12 line is 4 bytes
        // plus padding.
        const std::uint32_t bpp = fmt->fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV ? 2 : 1;
        fmt->fmt.pix.bytesperline = fmt->fmt.pix.width * bpp + node.padding;
        set = fmt->fmt.pix;
        return 0;
      }
      case VIDIOC_S_PARM: timeperframe = static_cast<v4l2_streamparm*>(arg)->parm.capture.timeperframe; return 0;
      case VIDIOC_REQBUFS: {
        auto* req = static_cast<v4l2_requestbuffers*>(arg);
        // A count of 0 frees the buffers; any other count is answered with exactly two buffers of
        // 4096 bytes.
        if (req->count == 0) return ++freed, buffers_.clear(), 0;
        req->count = 2;
        buffers_.assign(2, std::vector<std::uint8_t>(4096));
        return 0;
      }
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->length = static_cast<std::uint32_t>(buffers_[b->index].size());
        b->m.offset = b->index * 65536;
        return 0;
      }
      case VIDIOC_QBUF: queued_.push_back(static_cast<v4l2_buffer*>(arg)->index); return 0;
      case VIDIOC_DQBUF: {
        // A frame is handed out only into a queued buffer. With two buffers, draining three frames
        // needs each dequeued buffer to be queued again.
        if (frames.empty() || queued_.empty()) return errno = EAGAIN, -1;
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->index = queued_.front();
        queued_.pop_front();
        const auto bytes = frames.front();
        frames.pop_front();
        // The frame's bytes go into the oldest queued buffer, and bytesused tells how many are
        // valid.
        std::memcpy(buffers_[b->index].data(), bytes.data(), bytes.size());
        b->bytesused = static_cast<std::uint32_t>(bytes.size());
        if (monotonic_stamps) {
          b->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
          b->timestamp = {static_cast<time_t>(bytes[0]), 500000};
        }
        return 0;
      }
      case VIDIOC_STREAMON: return 0;
      case VIDIOC_STREAMOFF: return ++streamoff, 0;
      default: return errno = ENOTTY, -1;
    }
  }

 private:
  static const FakeNode::Fmt* find(const FakeNode& node, std::uint32_t fourcc) {
    for (const auto& f : node.formats) {
      if (f.fourcc == fourcc) return &f;
    }
    return nullptr;
  }
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::deque<std::uint32_t> queued_;
};

// Builds a capture node with default caps, device_caps, no padding and the given formats.
FakeNode camera_node(std::string path, std::string card, std::vector<FakeNode::Fmt> formats = {}) {
  FakeNode n;
  n.path = std::move(path);
  n.card = std::move(card);
  n.formats = std::move(formats);
  return n;
}

// Of the five nodes, only video0 and video3 are capture nodes that open. Metadata and output nodes
// are dropped silently, and the EACCES node is reported as skipped.
TEST(V4l2Backend, EnumeratesCaptureNodesOnlyInNodeOrder) {
  auto driver = std::make_shared<FakeDriver>();
  FakeNode meta = camera_node("/dev/video1", "Cam A metadata");
  meta.caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  FakeNode locked = camera_node("/dev/video2", "Locked");
  locked.open_errno = EACCES;
  FakeNode old_driver = camera_node("/dev/video3", "Cam (USB) B");
  old_driver.device_caps = false;
  FakeNode output = camera_node("/dev/video4", "Encoder");
  output.caps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
  driver->nodes = {camera_node("/dev/video0", "Cam A"), meta, locked, old_driver, output};

  const auto [devices, skipped] = camera::v4l2::make_backend(driver)->enumerate();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "Cam A");
  // Indexes count capture devices only, so video3 is device 1.
  EXPECT_EQ(devices[0].index, 0u);
  EXPECT_EQ(devices[1].name, "Cam (USB) B");
  EXPECT_EQ(devices[1].index, 1u);
  EXPECT_EQ(driver->open_fds, 0);  // every node it looked at is closed again
  // The node the user may not open is named with the reason; the others were not refused.
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].node, "/dev/video2");
  // The reason is the system's error text followed by the errno number.
  EXPECT_EQ(skipped[0].reason, "Permission denied (os error 13)");
  EXPECT_TRUE(skipped[0].denied);
}

// MJPEG 1280x720 can run at 1/30 s, which ties the top convertible rate, and it is wider than
// MJPEG 640x480. YUYV at 5 is slower, and grey and H264 are passed over despite their 60.
TEST(V4l2Backend, OpensAtTheChosenFormatAndRate) {
  auto driver = std::make_shared<FakeDriver>();
  driver->nodes = {camera_node("/dev/video0", "Meta"),
                   camera_node("/dev/video1", "Cam",
                               {{V4L2_PIX_FMT_YUYV, {{1920, 1080, {{1, 5}}}}},
                                {V4L2_PIX_FMT_MJPEG, {{640, 480, {{1, 30}}}, {1280, 720, {{1, 15}, {1, 30}}}}},
                                {V4L2_PIX_FMT_GREY, {{640, 480, {{1, 60}}}}},
                                {V4L2_PIX_FMT_H264, {{1920, 1080, {{1, 60}}}}}})};
  // With node 0 a metadata node, capture index 0 is video1.
  driver->nodes[0].caps = V4L2_CAP_META_CAPTURE;
  auto device = camera::v4l2::make_backend(driver)->open(0, request);  // index 0 is the first capture node
  EXPECT_EQ(driver->opened.back(), "/dev/video1");
  EXPECT_EQ(device->format().pixel, PixelFormat::mjpeg);
  EXPECT_EQ(device->format().width, 1280u);
  EXPECT_EQ(device->format().height, 720u);
  // The format and frame interval sent to the driver are checked after start.
  device->start();
  EXPECT_EQ(driver->set.pixelformat, static_cast<std::uint32_t>(V4L2_PIX_FMT_MJPEG));
  EXPECT_EQ(driver->set.width, 1280u);
  EXPECT_EQ(driver->timeperframe.numerator, 1u);
  EXPECT_EQ(driver->timeperframe.denominator, 30u);
}

TEST(V4l2Backend, StripsLinePaddingFromPackedAndPlanarFrames) {
  struct Case {
    std::uint32_t fourcc;
    PixelFormat pixel;
    std::uint32_t rows, row_bytes;  // rows in the buffer, bytes of picture in each
  };
  // YUYV 4x2 has 8-byte lines in 2 rows, with bytesperline 4*2 + 4 = 12. NV12 4x2 has 2 luma rows
  // and 1 chroma row of 4 bytes, with bytesperline 4 + 4 = 8.
  const Case cases[] = {{V4L2_PIX_FMT_YUYV, PixelFormat::yuyv, 2, 8}, {V4L2_PIX_FMT_NV12, PixelFormat::nv12, 3, 4}};
  for (const auto& c : cases) {
    auto driver = std::make_shared<FakeDriver>();
    driver->nodes = {camera_node("/dev/video0", "Cam", {{c.fourcc, {{4, 2, {{1, 30}}}}}})};
    driver->nodes[0].padding = 4;
    std::vector<std::uint8_t> padded, expected;
    for (std::uint32_t r = 0; r < c.rows; ++r) {
      for (std::uint32_t i = 0; i < c.row_bytes; ++i) {
        // Values r*16 + i differ in every row, so a row that is dropped or shifted fails the
        // comparison; the 0xEE padding must not appear in the frame.
        padded.push_back(static_cast<std::uint8_t>(r * 16 + i));
        expected.push_back(static_cast<std::uint8_t>(r * 16 + i));
      }
      padded.insert(padded.end(), 4, 0xEE);
    }
    driver->frames.push_back(padded);
    auto device = camera::v4l2::make_backend(driver)->open(0, request);
    device->start();
    const auto frame = device->read_frame(Clock::now() + 1000ms);
    EXPECT_EQ(frame.pixel, c.pixel);
    EXPECT_EQ(frame.bytes, expected) << camera::pixel_format_name(c.pixel);
  }
}

TEST(V4l2Backend, AFrameThatNeverComesTimesOutAndCloseReleasesEverything) {
  auto driver = std::make_shared<FakeDriver>();
  driver->nodes = {camera_node("/dev/video0", "Cam", {{V4L2_PIX_FMT_YUYV, {{4, 2, {{1, 30}}}}}})};
  {
    auto device = camera::v4l2::make_backend(driver)->open(0, request);
    device->start();
    // Starting maps both buffers the driver granted.
    EXPECT_EQ(driver->mapped, 2);
    EXPECT_THROW(device->read_frame(Clock::now() + 50ms), camera::FrameTimeout);
    ASSERT_FALSE(driver->poll_timeouts.empty());
    // The poll wait is drawn from the deadline: positive, and no more than the 50 ms left.
    EXPECT_LE(driver->poll_timeouts.front(), 50);
    EXPECT_GT(driver->poll_timeouts.front(), 0);
  }
  // Destroying the device must undo all of start and open: one STREAMOFF, both mappings removed,
  // the buffers freed once and the descriptor closed.
  EXPECT_EQ(driver->streamoff, 1);  // closing a running stream stops it
  EXPECT_EQ(driver->mapped, 0);
  EXPECT_EQ(driver->freed, 1);
  EXPECT_EQ(driver->open_fds, 0);
}

TEST(V4l2Backend, FailuresCarryTheOsErrorAndABusyNodeSaysSo) {
  auto driver = std::make_shared<FakeDriver>();
  driver->nodes = {camera_node("/dev/video0", "Cam", {{V4L2_PIX_FMT_YUYV, {{4, 2, {{1, 30}}}}}}),
                   camera_node("/dev/video1", "Grey", {{V4L2_PIX_FMT_GREY, {{4, 2, {{1, 30}}}}}})};
  // EBUSY surfaces at start, where VIDIOC_S_FMT is sent, not at open.
  driver->nodes[0].s_fmt_errno = EBUSY;
  auto backend = camera::v4l2::make_backend(driver);
  auto device = backend->open(0, request);
  try {
    device->start();
    ADD_FAILURE() << "started";
  } catch (const camera::CameraError& e) {
    EXPECT_TRUE(e.busy());
    // The message joins the step, the system's error text and the errno number.
    EXPECT_STREQ(e.what(), "cannot set the format: Device or resource busy (os error 16)");
  }
  device.reset();
  // Dropping a device whose start failed still closes its descriptor.
  EXPECT_EQ(driver->open_fds, 0);
  // Device 1 offers only grey, which has nothing to convert; device 2 does not exist. Neither
  // failed open may leave a descriptor open.
  EXPECT_THROW(backend->open(1, request), camera::CameraError);  // grey only
  EXPECT_THROW(backend->open(2, request), camera::CameraError);
  EXPECT_EQ(driver->open_fds, 0);
}

// A kept stream is read now and then: the frames that came meanwhile are old, and the newest
// one is answered, with the time the driver says it was taken.
TEST(V4l2Backend, AReadAnswersTheNewestFrameTheDriverHolds) {
  auto driver = std::make_shared<FakeDriver>();
  driver->nodes = {camera_node("/dev/video0", "Cam", {{V4L2_PIX_FMT_YUYV, {{4, 2, {{1, 30}}}}}})};
  auto device = camera::v4l2::make_backend(driver)->open(0, request);
  device->start();
  // Three frames wait before the read, and the read must drain them all and answer only the
  // newest.
  for (std::uint8_t n = 1; n <= 3; ++n) driver->frames.emplace_back(16, n);
  EXPECT_EQ(device->read_frame(Clock::now() + 1000ms).bytes, std::vector<std::uint8_t>(16, 3));
  EXPECT_TRUE(driver->frames.empty());

  driver->monotonic_stamps = true;
  driver->frames.emplace_back(16, 4);
  const auto frame = device->read_frame(Clock::now() + 1000ms);
  EXPECT_EQ(frame.bytes, std::vector<std::uint8_t>(16, 4));
  // The driver's monotonic stamp, 4 s plus 500000 µs, must come through as taken at 4500 ms on the
  // steady clock.
  EXPECT_EQ(frame.taken.time_since_epoch(), 4500ms);
}

// A range of sizes stands for the usual sizes on its steps, so a camera that is slow at its
// largest size opens at a smaller one at full rate; a driver that lists no sizes offers its
// current format.
TEST(V4l2Backend, SizeRangesAndDriversWithoutSizeListsStillOfferTheirFormats) {
  auto driver = std::make_shared<FakeDriver>();
  // The stepwise range runs 160..1920 by 16 and 120..1080 by 8. The listed sizes supply intervals:
  // 1920x1080 only at 5, while 1280x720 and 640x480 reach 30.
  FakeNode ranged = camera_node("/dev/video0", "Ranged",
                                {{V4L2_PIX_FMT_YUYV,
                                  {{1920, 1080, {{1, 5}}}, {1280, 720, {{1, 30}}}, {640, 480, {{1, 30}}}},
                                  v4l2_frmsize_stepwise{160, 1920, 16, 120, 1080, 8}}});
  FakeNode unlisted = camera_node("/dev/video1", "Unlisted", {{V4L2_PIX_FMT_MJPEG, {}}});
  // Size enumeration fails, so the only offer is the current 800x600 MJPEG from G_FMT at the 1/25
  // s interval from G_PARM.
  unlisted.lists_sizes = false;
  unlisted.current.pixelformat = V4L2_PIX_FMT_MJPEG;
  unlisted.current.width = 800;
  unlisted.current.height = 600;
  unlisted.current_interval = {1, 25};
  driver->nodes = {ranged, unlisted};
  auto backend = camera::v4l2::make_backend(driver);

  auto device = backend->open(0, request);
  // Rate comes first, so 1280x720 at 30 beats 1920x1080 at 5, and it is wider than 640x480.
  EXPECT_EQ(device->format().width, 1280u);
  EXPECT_EQ(device->format().height, 720u);
  // compare_rates gives 0 when the two fractions are equal.
  EXPECT_EQ(camera::compare_rates(device->format().rate, {30, 1}), 0);

  device = backend->open(1, request);
  EXPECT_EQ(device->format().pixel, PixelFormat::mjpeg);
  EXPECT_EQ(device->format().width, 800u);
  EXPECT_EQ(device->format().height, 600u);
  device->start();
  EXPECT_EQ(driver->set.width, 800u);
  // Starting sends back the current size and the 1/25 s interval.
  EXPECT_EQ(driver->timeperframe.denominator, 25u);
}

}  // namespace
