/*
 * Serves embedded, Brotli-compressed assets by key. AssetTable keeps pointers to the caller's
 * entry and stream arrays and builds a key index once. get decompresses the entry's stream on
 * every call, so nothing is cached. resolve_asset turns a request path into candidate keys and
 * returns the first one the table holds, with a content type taken from that key's extension.
 */
#include <brotli/decode.h>

#include <array>
#include <cctype>

#include "shell/context.hpp"

namespace shell {

namespace {

// Whole-stream decode into a growing buffer: the plain size is not stored with the stream.
// Anything short of a complete stream with no bytes after it is treated as damage.
std::optional<std::string> decompress(std::string_view stream) {
  // Null allocator arguments select Brotli's default malloc and free.
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return std::nullopt;
  std::string out;
  std::size_t avail_in = stream.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  BrotliDecoderResult r;
  do {
    // Each pass decodes up to 64 KiB. The loop repeats only while the decoder reports a full
    // output buffer.
    std::array<std::uint8_t, std::size_t{64} * 1024> buf;
    std::size_t avail_out = buf.size();
    std::uint8_t* next_out = buf.data();
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(st);
  // A truncated stream leaves the loop with NEEDS_MORE_INPUT and fails here. Bytes still in
  // avail_in after success are trailing data.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

AssetTable::AssetTable(const AssetEntry* entries, std::size_t count, const std::string_view* streams,
                       std::size_t stream_count)
    : entries_(entries), count_(count), streams_(streams), stream_count_(stream_count) {
  index_.reserve(count);
  // The index maps each key to its position in entries_, stored as 32 bits.
  for (std::size_t i = 0; i < count; ++i) index_.emplace(entries[i].key, static_cast<std::uint32_t>(i));
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  std::uint32_t s = entries_[it->second].stream;
  // A stream index past the array answers the same as a missing key.
  if (s >= stream_count_) return std::nullopt;
  return decompress(streams_[s]);
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> out;
  out.reserve(count_);
  // Keys come out in table order.
  for (std::size_t i = 0; i < count_; ++i) out.push_back(entries_[i].key);
  return out;
}

std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path) {
  // For example, "/docs/" loses its trailing and leading slash to become "docs". That tries
  // "/docs", "/docs.html", "/docs/index.html" and then "/index.html".
  if (ends_with(path, "/")) path.remove_suffix(1);
  std::string p;
  if (path.empty()) {
    p = "index.html";
  } else {
    if (path.front() == '/') path.remove_prefix(1);
    p = std::string(path);
  }
  // "/index.html" comes last, so any path the table lacks falls back to the main page when that
  // page exists.
  const std::string candidates[] = {"/" + p, "/" + p + ".html", "/" + p + "/index.html", "/index.html"};
  for (const auto& key : candidates) {
    if (auto bytes = table.get(key)) return ResolvedAsset{key, std::move(*bytes), content_type_for(key)};
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  auto slash = key.rfind('/');
  // The extension is taken from the last path segment only, so "/v1.2/readme" has none and is
  // treated as opaque bytes.
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext;
  // The extension is lowercased first, so "Logo.PNG" maps to image/png.
  for (char c : name.substr(dot + 1)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  struct Kind {
    std::string_view ext, type;
  };
  static constexpr Kind kKinds[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"ico", "image/vnd.microsoft.icon"},
      {"ttf", "application/font-sfnt"},  // not font/ttf: both kinds of face are SFNT files, one type for both
      {"otf", "application/font-sfnt"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
  };
  for (const auto& k : kKinds)
    if (k.ext == ext) return std::string(k.type);
  // Internet shortcuts and anything else unknown: opaque bytes, never sniffed as a page.
  return "application/octet-stream";
}

}  // namespace shell
