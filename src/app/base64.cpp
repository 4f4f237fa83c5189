#include "app/base64.hpp"

#include <array>
#include <cstdint>

namespace app {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;
constexpr unsigned char kPad = '=';

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr auto kTable = make_table();

[[noreturn]] void invalid_byte(unsigned char byte, std::size_t offset) {
  throw Base64Error("Invalid byte " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  base64_encode_append(out, bytes);
  return out;
}

void base64_encode_append(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 3 * 3;
  char* o = out.data() + start;
  for (std::size_t i = 0; i < whole; i += 3) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - whole;
  if (rest) {
    std::uint32_t v = in[whole] << 16;
    if (rest == 2) v |= in[whole + 1] << 8;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
}

std::string base64_decode(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return {};

  // A single symbol left over cannot make a byte. A stray trailing byte (a line feed, say) is
  // the likelier mistake, so it is named when it is not part of the alphabet.
  if (n % 4 == 1) {
    const unsigned char last = in[n - 1];
    if (last != kPad && kTable[last] == kInvalid) invalid_byte(last, n - 1);
    throw Base64Error("Encoded text cannot have a 6-bit remainder.");
  }

  // Every group before the last holds four symbols; "=" there is as wrong as any other byte.
  const std::size_t last_group = (n - 1) / 4 * 4;
  std::string out;
  out.resize(last_group / 4 * 3 + 3);
  char* o = out.data();
  for (std::size_t i = 0; i < last_group; i += 4) {
    const std::uint8_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
    if ((a | b | c | d) & 0xc0) {  // kInvalid has the high bits no symbol has
      for (std::size_t j = i;; ++j) {
        if (kTable[in[j]] == kInvalid) invalid_byte(in[j], j);
      }
    }
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    *o++ = static_cast<char>(v >> 16);
    *o++ = static_cast<char>(v >> 8);
    *o++ = static_cast<char>(v);
  }

  // The last group: "=" only in its third or fourth place, and only "=" after it.
  std::size_t pad_start = n;  // offset of the first "=", n while none seen
  for (std::size_t i = last_group; i < n; ++i) {
    const unsigned char b = in[i];
    if (b == kPad) {
      if (i - last_group < 2) invalid_byte(b, pad_start < n ? pad_start : i);
      if (pad_start == n) pad_start = i;
      continue;
    }
    if (kTable[b] == kInvalid) invalid_byte(b, i);
    if (pad_start < n) invalid_byte(kPad, pad_start);
  }

  // No full stop, unlike the others: callers match on this text as it stands.
  if (n % 4 != 0) throw Base64Error("Invalid padding");

  const std::size_t tail = pad_start - last_group;  // 2, 3 or 4 symbols
  const unsigned char* g = in + last_group;
  if (tail < 4) {
    const unsigned char last = g[tail - 1];
    const std::uint8_t unused_bits = tail == 2 ? 0x0f : 0x03;
    if (kTable[last] & unused_bits) {
      throw Base64Error("Invalid last symbol " + std::to_string(last) + ", offset " + std::to_string(pad_start - 1) +
                        ".");
    }
  }
  std::uint32_t v = (kTable[g[0]] << 18) | (kTable[g[1]] << 12);
  if (tail > 2) v |= kTable[g[2]] << 6;
  if (tail > 3) v |= kTable[g[3]];
  *o++ = static_cast<char>(v >> 16);
  if (tail > 2) *o++ = static_cast<char>(v >> 8);
  if (tail > 3) *o++ = static_cast<char>(v);
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace app
