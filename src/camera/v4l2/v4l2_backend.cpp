/*
 * Implements the camera backend over Video4Linux2, making every system call through the Sys seam.
 * Enumeration opens each /dev/videoN, keeps the nodes that report video capture with streaming,
 * and numbers them. Open repeats that scan, opens the indexed node, collects every pixel, size and
 * rate the driver offers, lets choose_format pick one and hands the descriptor to a V4l2Device.
 * The device sets its format and maps the driver's buffers at start. Each read polls, then drains
 * every filled buffer, keeping the newest and requeuing each one. Stop and the destructor turn
 * streaming off, and the destructor also unmaps and frees the buffers.
 */
#include "camera/v4l2/v4l2_backend.hpp"

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/format_choice.hpp"
#include "os/error_text.hpp"
#include "os/fd.hpp"

namespace camera::v4l2 {
namespace {

using Clock = std::chrono::steady_clock;

// Only a request: the driver may grant a different count, and start maps whatever count it grants.
constexpr std::uint32_t kBufferCount = 4;

CameraError os_failure(const char* what, int code) {
  // The second argument is set only for EBUSY, matching the busy refusal of the scripted fake.
  return CameraError(std::string(what) + ": " + os::error_text(code), code == EBUSY);
}

struct Node {
  std::string path;
  std::string name;
};

std::string card_name(const v4l2_capability& cap) {
  const auto* card = reinterpret_cast<const char*>(cap.card);
  // card is a fixed-size array that need not end in a NUL, so strnlen keeps the copy inside it.
  return std::string(card, strnlen(card, sizeof cap.card));
}

// A format as offered, with the code and size to ask the driver for.
struct Offer {
  Format format;
  // Both MJPEG and JPEG codes map to the mjpeg pixel format, so the exact code listed is kept and
  // asked for again.
  std::uint32_t fourcc;
};

// A node's descriptor, closed through the seam it was opened with.
struct SysClose {
  Sys* sys;
  // Closes through the same Sys that opened the node, so a scripted seam sees the close too.
  int operator()(int fd) const { return sys->close(fd); }
};
using Fd = os::BasicFd<SysClose>;

Fd open_node(Sys& sys, const std::string& path) { return Fd(sys.open(path), SysClose{&sys}); }

// Walks interval indices until the ioctl fails. A discrete interval of 1/30 s becomes 30/1. A
// stepwise or continuous range contributes only its shortest interval, the fastest rate, and ends
// the walk.
std::vector<FrameRate> rates_of(Sys& sys, int fd, std::uint32_t fourcc, std::uint32_t w, std::uint32_t h) {
  std::vector<FrameRate> rates;
  for (std::uint32_t k = 0;; ++k) {
    v4l2_frmivalenum iv{};
    iv.index = k;
    iv.pixel_format = fourcc;
    iv.width = w;
    iv.height = h;
    if (sys.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) < 0) break;
    if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      // An interval of num/den seconds is den/num frames a second.
      rates.push_back({iv.discrete.denominator, iv.discrete.numerator});
    } else {
      rates.push_back({iv.stepwise.min.denominator, iv.stepwise.min.numerator});
      break;
    }
  }
  // A rate of 0/1 still gives one offer per size, and then set_format leaves the driver's rate
  // alone.
  if (rates.empty()) rates.push_back({0, 1});  // the driver names no rate
  return rates;
}

using Size = std::pair<std::uint32_t, std::uint32_t>;

// The sizes a stepwise or continuous range stands for: its smallest and largest, and the
// kUsualSizes camera sizes that lie on its steps between them. A camera that streams its largest
// size slowly often streams a smaller one at full rate, so the largest alone is not enough.
std::vector<Size> sizes_in(const v4l2_frmsize_stepwise& range) {
  static constexpr Size kUsualSizes[] = {{160, 120},   {320, 240},   {352, 288},   {640, 360},   {640, 480},
                                         {800, 600},   {960, 540},   {1024, 768},  {1280, 720},  {1280, 960},
                                         {1280, 1024}, {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  // Step 0 accepts any value in range and avoids a modulo by zero.
  const auto on_step = [](std::uint32_t v, std::uint32_t min, std::uint32_t max, std::uint32_t step) {
    return v >= min && v <= max && (step == 0 || (v - min) % step == 0);
  };
  std::vector<Size> out{{range.min_width, range.min_height}};
  for (const auto& [w, h] : kUsualSizes) {
    // For widths 320..1920 in steps of 16 and heights 240..1080 in steps of 8, 640×480 fits,
    // because 320 % 16 = 0 and 240 % 8 = 0, but 160×120 lies below the minimum.
    if (on_step(w, range.min_width, range.max_width, range.step_width) &&
        on_step(h, range.min_height, range.max_height, range.step_height)) {
      out.emplace_back(w, h);
    }
  }
  out.emplace_back(range.max_width, range.max_height);
  std::sort(out.begin(), out.end());
  // Sorting and then unique drops a usual size that equals the range's minimum or maximum.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// A driver that lists no sizes still has a current format: that one is its offer, at the rate
// it streams now.
void add_current_format(Sys& sys, int fd, std::vector<Offer>& offers) {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // If even the current format cannot be read, nothing is added, and open then fails with the
  // no-usable-format text.
  if (sys.ioctl(fd, VIDIOC_G_FMT, &fmt) < 0) return;
  FrameRate rate{0, 1};
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // The interval num/den s is turned into den/num fps; a zero numerator leaves the rate unknown as
  // 0/1.
  if (sys.ioctl(fd, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator != 0) {
    rate = {parm.parm.capture.timeperframe.denominator, parm.parm.capture.timeperframe.numerator};
  }
  const std::uint32_t fourcc = fmt.fmt.pix.pixelformat;
  offers.push_back({{pixel_of(fourcc), fmt.fmt.pix.width, fmt.fmt.pix.height, rate}, fourcc});
}

// Gives one offer for each combination of listed format, size and rate, in the driver's order.
// Only when no format lists any size does the current format stand in.
std::vector<Offer> offers_of(Sys& sys, int fd) {
  std::vector<Offer> offers;
  bool any_sizes = false;
  for (std::uint32_t i = 0;; ++i) {
    v4l2_fmtdesc desc{};
    desc.index = i;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (sys.ioctl(fd, VIDIOC_ENUM_FMT, &desc) < 0) break;
    const PixelFormat pixel = pixel_of(desc.pixelformat);
    std::vector<Size> sizes;
    for (std::uint32_t j = 0;; ++j) {
      v4l2_frmsizeenum size{};
      size.index = j;
      size.pixel_format = desc.pixelformat;
      if (sys.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        sizes.emplace_back(size.discrete.width, size.discrete.height);
      } else {
        // A stepwise entry replaces any discrete sizes read before it and ends that format's size
        // list.
        sizes = sizes_in(size.stepwise);
        break;
      }
    }
    any_sizes = any_sizes || !sizes.empty();
    for (const auto& [w, h] : sizes) {
      for (const FrameRate rate : rates_of(sys, fd, desc.pixelformat, w, h)) {
        offers.push_back({{pixel, w, h, rate}, desc.pixelformat});
      }
    }
  }
  if (!any_sizes) add_current_format(sys, fd, offers);
  return offers;
}

// Bytes per pixel of the first plane's rows; NV12's luma takes 1. The 0 for MJPEG and other pixel
// formats makes unpad copy the frame unchanged.
std::uint32_t bytes_per_pixel(PixelFormat pixel) {
  switch (pixel) {
    case PixelFormat::yuyv: return 2;
    case PixelFormat::rgb:
    case PixelFormat::bgr: return 3;
    case PixelFormat::nv12:
    case PixelFormat::grey: return 1;
    default: return 0;
  }
}

class V4l2Device final : public Device {
 public:
  V4l2Device(std::shared_ptr<Sys> sys, Fd fd, Format format, std::uint32_t fourcc)
      : sys_(std::move(sys)), fd_(std::move(fd)), format_(format), fourcc_(fourcc) {}

  // Errors from STREAMOFF and the release are ignored here. Buffers are unmapped before the
  // request is freed.
  ~V4l2Device() override {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      sys_->ioctl(fd_.get(), VIDIOC_STREAMOFF, &type);
    }
    release_buffers();
  }

  const Format& format() const override { return format_; }

  // The format is set here rather than at open: a node that another program streams from
  // refuses it as busy, and that is a refusal to start, not to open.
  void start() override {
    // A second start while streaming does nothing.
    if (streaming_) return;
    set_format();
    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (sys_->ioctl(fd_.get(), VIDIOC_REQBUFS, &req) < 0) throw os_failure("cannot get frame buffers", errno);
    if (req.count == 0) throw CameraError("the camera gave no frame buffers");
    // Set before mapping, so if a later step throws, the destructor still unmaps what was mapped
    // and frees the request.
    requested_ = true;
    for (std::uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.index = i;
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      if (sys_->ioctl(fd_.get(), VIDIOC_QUERYBUF, &buf) < 0) throw os_failure("cannot query a frame buffer", errno);
      // Each buffer is mapped at the driver's offset, then queued so the driver can fill it.
      void* at = sys_->mmap(buf.length, fd_.get(), static_cast<off_t>(buf.m.offset));
      if (at == MAP_FAILED) throw os_failure("cannot map a frame buffer", errno);
      buffers_.push_back({at, buf.length});
      if (sys_->ioctl(fd_.get(), VIDIOC_QBUF, &buf) < 0) throw os_failure("cannot queue a frame buffer", errno);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (sys_->ioctl(fd_.get(), VIDIOC_STREAMON, &type) < 0) throw os_failure("cannot start the stream", errno);
    // Set only after STREAMON succeeds, so after a failed start the destructor skips STREAMOFF.
    streaming_ = true;
  }

  Frame read_frame(Clock::time_point deadline) override {
    if (!streaming_) throw CameraError("the stream is not started");
    for (;;) {
      // ceil turns a sub-millisecond remainder into a 1 ms poll rather than a 0 ms one, which
      // would return at once. The clamp keeps the value within poll's int.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) throw FrameTimeout("no frame before the deadline");
      const int ready = sys_->poll(fd_.get(), static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
      if (ready == 0) throw FrameTimeout("no frame before the deadline");
      if (ready < 0) {
        if (errno == EINTR) continue;
        throw os_failure("cannot wait for a frame", errno);
      }
      // A ready poll can still yield no usable frame, for example when every buffer is damaged, so
      // the loop polls again until the deadline.
      if (auto frame = newest_frame()) return std::move(*frame);
    }
  }

  void stop() override {
    if (!streaming_) return;
    // Cleared before the ioctl, so the destructor does not repeat a STREAMOFF that failed.
    streaming_ = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (sys_->ioctl(fd_.get(), VIDIOC_STREAMOFF, &type) < 0) throw os_failure("cannot stop the stream", errno);
  }

 private:
  // Asks for the chosen pixel format and size. The size the driver grants replaces format_'s, so
  // frames report what was actually set. A changed fourcc is taken as a refusal.
  void set_format() {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = format_.width;
    fmt.fmt.pix.height = format_.height;
    fmt.fmt.pix.pixelformat = fourcc_;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (sys_->ioctl(fd_.get(), VIDIOC_S_FMT, &fmt) < 0) throw os_failure("cannot set the format", errno);
    if (fmt.fmt.pix.pixelformat != fourcc_) {
      throw CameraError(std::string("the camera refused the format ") + pixel_format_name(format_.pixel));
    }
    format_.width = fmt.fmt.pix.width;
    format_.height = fmt.fmt.pix.height;
    // Kept for unpad; it stays 0 until a format is set.
    bytes_per_line_ = fmt.fmt.pix.bytesperline;
    if (format_.rate.numerator) {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      // The rate num/den in fps becomes a time per frame of den/num s.
      parm.parm.capture.timeperframe.numerator = format_.rate.denominator;
      parm.parm.capture.timeperframe.denominator = format_.rate.numerator;
      sys_->ioctl(fd_.get(), VIDIOC_S_PARM, &parm);  // a driver without rate control keeps its own
    }
  }

  struct Mapped {
    void* at;
    std::size_t length;
  };

  // The driver's monotonic timestamp is the steady clock's; a driver without one gives the
  // moment of taking.
  static Clock::time_point taken_at(const v4l2_buffer& buf) {
    if ((buf.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) != V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) return Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(buf.timestamp.tv_sec) + std::chrono::microseconds(buf.timestamp.tv_usec)));
  }

  // Takes every frame the driver holds and answers the newest whole one (nullopt when none):
  // between two requests of a kept stream the buffers fill with frames that are already old.
  // A frame the driver marks damaged, or an empty one, is passed over.
  std::optional<Frame> newest_frame() {
    // Loops until DQBUF fails with EAGAIN, which the non-blocking descriptor gives once the queue
    // is empty. Every dequeued buffer, usable or not, is requeued so the driver never runs out. A
    // later usable frame replaces the one kept before it.
    std::optional<Frame> newest;
    for (;;) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      if (sys_->ioctl(fd_.get(), VIDIOC_DQBUF, &buf) < 0) {
        if (errno == EAGAIN) return newest;
        if (errno == EINTR) continue;
        throw os_failure("cannot take a frame", errno);
      }
      // An index beyond the mapped buffers is passed over rather than read from.
      const bool usable = buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) && buf.bytesused > 0;
      if (usable) {
        // bytesused is capped at the mapped length so the copy stays inside the buffer.
        newest = Frame{unpad(buffers_[buf.index], std::min<std::size_t>(buf.bytesused, buffers_[buf.index].length)),
                       format_.pixel, format_.width, format_.height, taken_at(buf)};
      }
      if (sys_->ioctl(fd_.get(), VIDIOC_QBUF, &buf) < 0) throw os_failure("cannot queue a frame buffer", errno);
    }
  }

  // The rows without the driver's line padding; MJPEG frames are taken as they are.
  std::vector<std::uint8_t> unpad(const Mapped& m, std::size_t used) const {
    // For 640-wide YUYV a row is 1280 bytes. With a bytesperline of 1344, each stride of 1344
    // bytes gives up its first 1280. NV12 adds height/2 chroma rows at the same stride, so 480
    // rows become 720. Rows beyond used are dropped, and the last row may be partial.
    const auto* data = static_cast<const std::uint8_t*>(m.at);
    const std::uint32_t bpp = bytes_per_pixel(format_.pixel);
    const std::size_t row = std::size_t{format_.width} * bpp;
    // With no padding, or a stride the driver left at 0, the used bytes are copied as they are.
    if (bpp == 0 || bytes_per_line_ <= row) return {data, data + used};
    std::size_t rows = format_.height;
    if (format_.pixel == PixelFormat::nv12) rows += format_.height / 2;
    std::vector<std::uint8_t> out;
    out.reserve(rows * row);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t at = r * bytes_per_line_;
      if (at >= used) break;
      const std::size_t n = std::min(row, used - at);
      out.insert(out.end(), data + at, data + at + n);
    }
    return out;
  }

  // Freeing with a count of 0 is attempted only after a successful request, and its result is
  // ignored.
  void release_buffers() {
    for (const auto& m : buffers_) sys_->munmap(m.at, m.length);
    buffers_.clear();
    if (requested_) {
      v4l2_requestbuffers req{};
      req.count = 0;
      req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      req.memory = V4L2_MEMORY_MMAP;
      sys_->ioctl(fd_.get(), VIDIOC_REQBUFS, &req);
      requested_ = false;
    }
  }

  std::shared_ptr<Sys> sys_;
  Fd fd_;
  Format format_;
  std::uint32_t fourcc_;
  std::uint32_t bytes_per_line_ = 0;
  std::vector<Mapped> buffers_;
  bool requested_ = false;
  bool streaming_ = false;
};

class V4l2Backend final : public Backend {
 public:
  explicit V4l2Backend(std::shared_ptr<Sys> sys) : sys_(std::move(sys)) {}

  std::string name() const override { return "V4L2"; }

  // An index is a position in the filtered scan. open scans again and indexes that new list, so
  // the numbering holds only while the set of nodes stays the same.
  Enumeration enumerate() override {
    Enumeration out;
    const auto nodes = capture_nodes(&out.skipped);
    for (std::uint32_t i = 0; i < nodes.size(); ++i) out.devices.push_back({nodes[i].name, i});
    return out;
  }

  std::unique_ptr<Device> open(std::uint32_t index, const FormatRequest& request) override {
    const auto nodes = capture_nodes(nullptr);
    if (index >= nodes.size()) throw CameraError("no camera at index " + std::to_string(index));
    Fd fd = open_node(*sys_, nodes[index].path);
    // errno is read right after the open, before anything else can change it.
    if (fd.get() < 0) throw os_failure(("cannot open " + nodes[index].path).c_str(), errno);

    // offers and formats run in parallel, so the index chosen among formats also picks the offer
    // with its fourcc.
    const auto offers = offers_of(*sys_, fd.get());
    std::vector<Format> formats;
    formats.reserve(offers.size());
    for (const auto& o : offers) formats.push_back(o.format);
    const auto chosen = choose_format(formats, request);
    if (!chosen) throw CameraError(kNoUsableFormatText);
    const Offer& offer = offers[*chosen];

    // The device takes ownership of the descriptor and shares the Sys.
    return std::make_unique<V4l2Device>(sys_, std::move(fd), offer.format, offer.fourcc);
  }

 private:
  // The nodes that capture video by streaming. A node that cannot be opened is passed over and,
  // when skipped is given, named there with the reason.
  std::vector<Node> capture_nodes(std::vector<SkippedNode>* skipped) {
    // Each node is opened only for the check and closed when fd leaves scope. A node whose
    // QUERYCAP fails is dropped without any entry in skipped.
    std::vector<Node> out;
    for (const auto& path : sys_->video_nodes()) {
      Fd fd = open_node(*sys_, path);
      if (fd.get() < 0) {
        // Saved before error_text or push_back can change errno.
        const int code = errno;
        if (skipped) skipped->push_back({path, os::error_text(code), code == EACCES || code == EPERM});
        continue;
      }
      v4l2_capability cap{};
      if (sys_->ioctl(fd.get(), VIDIOC_QUERYCAP, &cap) < 0) continue;
      // When the driver reports per-node device_caps, those are used, because capabilities then
      // describes the whole device rather than this node.
      const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) continue;
      out.push_back({path, card_name(cap)});
    }
    return out;
  }

  std::shared_ptr<Sys> sys_;
};

}  // namespace

// The reverse of pixel_of, except that mjpeg always maps to the MJPEG code; other gives 0.
std::uint32_t fourcc_of(PixelFormat pixel) {
  switch (pixel) {
    case PixelFormat::mjpeg: return V4L2_PIX_FMT_MJPEG;
    case PixelFormat::yuyv: return V4L2_PIX_FMT_YUYV;
    case PixelFormat::nv12: return V4L2_PIX_FMT_NV12;
    case PixelFormat::rgb: return V4L2_PIX_FMT_RGB24;
    case PixelFormat::bgr: return V4L2_PIX_FMT_BGR24;
    case PixelFormat::grey: return V4L2_PIX_FMT_GREY;
    case PixelFormat::other: break;
  }
  return 0;
}

PixelFormat pixel_of(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return PixelFormat::mjpeg;
    case V4L2_PIX_FMT_YUYV: return PixelFormat::yuyv;
    case V4L2_PIX_FMT_NV12: return PixelFormat::nv12;
    case V4L2_PIX_FMT_RGB24: return PixelFormat::rgb;
    case V4L2_PIX_FMT_BGR24: return PixelFormat::bgr;
    case V4L2_PIX_FMT_GREY: return PixelFormat::grey;
    default: return PixelFormat::other;
  }
}

// The Sys is a parameter so that a scripted driver can stand in for system_calls().
std::unique_ptr<Backend> make_backend(std::shared_ptr<Sys> sys) {
  return std::make_unique<V4l2Backend>(std::move(sys));
}

}  // namespace camera::v4l2
