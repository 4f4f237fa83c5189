/*
 * Wraps libjpeg for in-memory encoding and decoding, turning library errors into exceptions. Each
 * call keeps the codec object, the error manager and the output in one heap-allocated state. It
 * installs handlers that longjmp back, and runs the library calls inside a run_ function that
 * holds the setjmp. The public function then destroys the libjpeg object and releases the output
 * whether the run succeeded or not, and only after that throws. Decoding also refuses oversized
 * pictures before it allocates pixels, and drops any result a damage warning has flagged.
 */
#include "image/jpeg.hpp"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace image {
namespace {

// libjpeg's own handler prints and calls exit(); this one jumps back to the call with the
// library's message, and keeps warnings off stderr. Warnings that mean the picture data is
// damaged are kept, so a decode can refuse what would come out garbled.
struct ErrorManager {
  // pub comes first so the jpeg_error_mgr pointer the library hands to the handlers can be cast
  // back to the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool damaged;
  char damage[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// JWRN_JPEG_EOF is raised when the data ends before the image is complete; the other codes mark
// broken markers or entropy-coded data.
bool is_damage(int code) {
  switch (code) {
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_ARITH_BAD_CODE: return true;
    default: return false;
  }
}

void on_message(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // A negative level is a warning; zero and above are trace output, which is dropped.
  if (level >= 0) return;  // trace messages
  err->pub.num_warnings++;
  // Only the first damage warning's text is kept; later warnings still raise num_warnings.
  if (!err->damaged && is_damage(err->pub.msg_code)) {
    err->damaged = true;
    (*cinfo->err->format_message)(cinfo, err->damage);
  }
}

void install(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = on_error;
  err.pub.emit_message = on_message;
  // Nothing is printed, since every message is either kept above or dropped.
  err.pub.output_message = [](j_common_ptr) {};
  err.message[0] = '\0';
  err.damaged = false;
  err.damage[0] = '\0';
}

// Everything the jumps may skip over lives here, outside the frames that call setjmp.
struct EncodeState {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

struct DecodeState {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  RgbImage picture;
};

// Returns false with err.message set on a library failure.
bool run_encode(EncodeState* s, const RgbImage& picture, int quality) {
  // setjmp returns nonzero a second time when on_error jumps back, and the caller then sees false
  // with err.message filled in.
  if (setjmp(s->err.jump)) return false;
  jpeg_create_compress(&s->cinfo);
  jpeg_mem_dest(&s->cinfo, &s->out, &s->out_size);
  s->cinfo.image_width = picture.width;
  s->cinfo.image_height = picture.height;
  s->cinfo.input_components = 3;
  s->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&s->cinfo);
  // TRUE forces baseline-compatible quantization tables.
  jpeg_set_quality(&s->cinfo, quality, TRUE);
  jpeg_start_compress(&s->cinfo, TRUE);
  const std::size_t row = picture.row_bytes();
  // Each call writes one row, and next_scanline advances by the rows written.
  while (s->cinfo.next_scanline < s->cinfo.image_height) {
    // libjpeg reads the rows but takes them as non-const.
    auto* line = const_cast<JSAMPLE*>(picture.pixels.data() + std::size_t{s->cinfo.next_scanline} * row);
    jpeg_write_scanlines(&s->cinfo, &line, 1);
  }
  jpeg_finish_compress(&s->cinfo);
  return true;
}

bool run_decode(DecodeState* s, std::span<const std::uint8_t> bytes, std::uint64_t max_pixels, bool* too_large) {
  if (setjmp(s->err.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  jpeg_mem_src(&s->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(s->err.message, sizeof s->err.message, "no JPEG image in the data");
    return false;
  }
  // The size is widened before multiplying. For example, 10000x10000 is 100,000,000 pixels, which
  // is over the default 8192x8192 = 67,108,864, so it is refused before any pixel buffer exists.
  if (std::uint64_t{s->cinfo.image_width} * s->cinfo.image_height > max_pixels) {
    *too_large = true;
    return false;
  }
  // Requests RGB output whatever colour space the file stores.
  s->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&s->cinfo);
  // Guards the three-bytes-per-pixel layout that the row copy below relies on.
  if (s->cinfo.output_components != 3) {
    std::snprintf(s->err.message, sizeof s->err.message, "JPEG image does not decode to RGB");
    return false;
  }
  s->picture.width = s->cinfo.output_width;
  s->picture.height = s->cinfo.output_height;
  s->picture.pixels.resize(rgb_size(s->picture.width, s->picture.height));
  const std::size_t row = s->picture.row_bytes();
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW line = s->picture.pixels.data() + std::size_t{s->cinfo.output_scanline} * row;
    jpeg_read_scanlines(&s->cinfo, &line, 1);
  }
  jpeg_finish_decompress(&s->cinfo);
  return true;
}

}  // namespace

std::string encode_jpeg(const RgbImage& picture, int quality) {
  if (picture.width == 0 || picture.height == 0) throw ImageError("cannot encode an empty image");
  if (picture.pixels.size() < rgb_size(picture.width, picture.height)) throw ImageError("image buffer too small");
  auto s = std::make_unique<EncodeState>();
  install(s->err);
  s->cinfo.err = &s->err.pub;
  const bool ok = run_encode(s.get(), picture, quality);
  std::string bytes;
  if (ok) bytes.assign(reinterpret_cast<const char*>(s->out), s->out_size);
  jpeg_destroy_compress(&s->cinfo);
  // jpeg_mem_dest allocates its output with malloc and leaves it to the caller. Freeing it after
  // destroy covers the failure path too, where out may still be null.
  std::free(s->out);
  if (!ok) throw ImageError(s->err.message);
  return bytes;
}

RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto s = std::make_unique<DecodeState>();
  install(s->err);
  s->cinfo.err = &s->err.pub;
  bool too_large = false;
  const bool ok = run_decode(s.get(), bytes, max_pixels, &too_large);
  // The size is read before destroy, for the too-large message.
  const std::uint32_t w = s->cinfo.image_width, h = s->cinfo.image_height;
  jpeg_destroy_decompress(&s->cinfo);
  // This is tested before ok because this path leaves err.message empty.
  if (too_large) {
    throw ImageError("JPEG image too large: " + std::to_string(w) + "x" + std::to_string(h));
  }
  if (!ok) throw ImageError(s->err.message);
  // A damage warning does not stop decoding, so a run can succeed with a garbled picture; this
  // check catches that.
  if (s->err.damaged) throw ImageError(std::string("corrupt JPEG data: ") + s->err.damage);
  return std::move(s->picture);
}

}  // namespace image
