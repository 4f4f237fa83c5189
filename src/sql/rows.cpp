#include "sql/rows.hpp"

#include <cstdint>
#include <string_view>

#include "shell/json_text.hpp"

namespace sql {

using shell::Json;

void RowSink::start_statement(sqlite3_stmt* stmt) {
  columns_ = sqlite3_column_count(stmt);
  keys_.clear();
  if (shape_ != RowShape::Objects) return;
  keys_.reserve(static_cast<std::size_t>(columns_));
  for (int i = 0; i < columns_; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const std::string_view text = name ? name : "";
    bool repeated = false;
    // Result columns are few; a linear look-up per column, once per statement, is enough.
    for (auto& key : keys_) {
      if (key.name == text) {
        key.column = i;
        repeated = true;
        break;
      }
    }
    if (!repeated) keys_.push_back({std::string(text), i, {}});
  }
  for (auto& key : keys_) {
    shell::append_json_string(key.text, key.name);
    key.text += ':';
  }
}

namespace {

Json column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return Json(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      Json bytes = Json::array();
      bytes.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) bytes.push_back(p[k]);
      return bytes;
    }
    default: return Json();
  }
}

}  // namespace

void JsonRows::add_row(sqlite3_stmt* stmt) {
  if (shape_ == RowShape::Arrays) {
    Json list = Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    items.reserve(static_cast<std::size_t>(columns_));
    for (int i = 0; i < columns_; ++i) items.push_back(column_value(stmt, i));
    rows_.push_back(std::move(list));
    return;
  }
  Json row = Json::object();
  // Appending skips the key search of operator[]: the keys are distinct already.
  auto& obj = row.get_ref<Json::object_t&>();
  obj.reserve(keys_.size());
  for (const auto& key : keys_) obj.emplace_back(key.name, column_value(stmt, key.column));
  rows_.push_back(std::move(row));
}

TextRows::TextRows(RowShape shape, std::string& out) : RowSink(shape), out_(out) { out_ += '['; }

void TextRows::append_column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: shell::append_json_integer(out_, sqlite3_column_int64(stmt, i)); break;
    case SQLITE_FLOAT: shell::append_json_double(out_, sqlite3_column_double(stmt, i)); break;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      shell::append_json_string(out_,
                                std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
      break;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      out_ += '[';
      for (int k = 0; k < n; ++k) {
        if (k) out_ += ',';
        shell::append_json_integer(out_, p[k]);
      }
      out_ += ']';
      break;
    }
    default: out_ += "null";
  }
}

void TextRows::add_row(sqlite3_stmt* stmt) {
  if (!first_) out_ += ',';
  first_ = false;
  if (shape_ == RowShape::Arrays) {
    out_ += '[';
    for (int i = 0; i < columns_; ++i) {
      if (i) out_ += ',';
      append_column(stmt, i);
    }
    out_ += ']';
    return;
  }
  out_ += '{';
  bool first_key = true;
  for (const auto& key : keys_) {
    if (!first_key) out_ += ',';
    first_key = false;
    out_ += key.text;
    append_column(stmt, key.column);
  }
  out_ += '}';
}

void TextRows::finish() { out_ += ']'; }

}  // namespace sql
