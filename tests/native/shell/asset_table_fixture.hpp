#pragma once
// A small hand-made asset table: plain texts compressed here, plus damaged streams where a
// test asks for them.
#include <brotli/encode.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/context.hpp"

namespace testing_assets {

inline std::string brotli(const std::string& plain) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

class TableBuilder {
 public:
  // Adds a stream and returns its index.
  std::uint32_t stream_raw(std::string bytes) {
    stream_bytes_.push_back(std::move(bytes));
    return static_cast<std::uint32_t>(stream_bytes_.size() - 1);
  }
  std::uint32_t stream(const std::string& plain) { return stream_raw(brotli(plain)); }
  TableBuilder& entry(std::string key, std::uint32_t stream) {
    keys_.push_back(std::move(key));
    refs_.emplace_back(keys_.size() - 1, stream);
    return *this;
  }
  TableBuilder& file(std::string key, const std::string& plain) { return entry(std::move(key), stream(plain)); }

  std::unique_ptr<shell::AssetTable> build() {
    views_.assign(stream_bytes_.begin(), stream_bytes_.end());
    entries_.clear();
    for (auto [k, s] : refs_) entries_.push_back({keys_[k], s});
    return std::make_unique<shell::AssetTable>(entries_.data(), entries_.size(), views_.data(), views_.size());
  }

 private:
  std::deque<std::string> stream_bytes_;  // deque: views into it stay valid while it grows
  std::deque<std::string> keys_;
  std::vector<std::pair<std::size_t, std::uint32_t>> refs_;
  std::vector<std::string_view> views_;
  std::vector<shell::AssetEntry> entries_;
};

}  // namespace testing_assets
