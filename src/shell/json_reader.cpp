#include "shell/json_reader.hpp"

#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace shell {

namespace {

// Builds the value as the parser reports it. The library's own builder inserts each key with a
// search of the object's keys so far (an ordered object is a list): quadratic in the key count.
// Here keys are appended, and repeated keys found once per object through a hash set.
class Builder {
 public:
  explicit Builder(std::size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return put(Json()); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
  bool string(Json::string_t& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() {
    settle_repeated_keys(*frames_.back().value);
    return close();
  }
  bool end_array() { return close(); }

  bool key(Json::string_t& k) {
    auto& obj = frames_.back().value->get_ref<Json::object_t&>();
    obj.emplace_back(std::move(k), Json());
    target_ = &obj.back().second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  struct Frame {
    Json* value;
  };

  static bool small_has_repeats(const Json::object_t& obj) {
    for (auto a = obj.begin(); a != obj.end(); ++a)
      for (auto b = std::next(a); b != obj.end(); ++b)
        if (a->first == b->first) return true;
    return false;
  }

  // Keys are appended as they come; a key given twice is settled once its object is complete,
  // as the library does it: the first place, the last value.
  static void settle_repeated_keys(Json& value) {
    auto& obj = value.get_ref<Json::object_t&>();
    if (obj.size() < 2) return;
    if (obj.size() < 16 && !small_has_repeats(obj)) return;  // a scan is cheaper than a set there
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(obj.size());
    bool repeated = false;
    for (std::size_t i = 0; i < obj.size() && !repeated; ++i)
      repeated = !first.emplace(std::next(obj.begin(), static_cast<std::ptrdiff_t>(i))->first, i).second;
    if (!repeated) return;
    first.clear();
    Json::object_t out;
    for (auto& entry : obj) {
      const auto [at, fresh] = first.emplace(entry.first, out.size());
      if (fresh)
        out.emplace_back(entry.first, std::move(entry.second));
      else
        std::next(out.begin(), static_cast<std::ptrdiff_t>(at->second))->second = std::move(entry.second);
    }
    obj = std::move(out);
  }

  // Places a value where the parser is: the root, the end of the open array, or the value of
  // the key just read. Answers where it went.
  Json* place(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *frames_.back().value;
    if (top.is_array()) {
      auto& items = top.get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *target_ = std::move(v);
    return target_;
  }

  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }

  bool open(Json&& container) {
    if (frames_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    // The parent does not grow while this child is open, so the address stays good.
    Json* at = place(std::move(container));
    frames_.push_back(Frame{at});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  std::vector<Frame> frames_;
  Json root_;
  Json* target_ = nullptr;
  bool too_deep_ = false;
};

}  // namespace

std::optional<Json> read_json(std::string_view text, std::string& error, std::size_t max_depth) {
  Builder builder(max_depth);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
  if (ok) return builder.take();
  if (builder.too_deep())
    error = "nested deeper than " + std::to_string(max_depth) + " levels";
  else
    error = "not JSON";
  return std::nullopt;
}

}  // namespace shell
