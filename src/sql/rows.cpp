/*
 * Writes SQLite result rows into one JSON text. TextRows opens the list on construction, appends
 * each row as an array or object through add_row, and closes the list in finish. start_statement
 * must run before each statement's first row. It records the shape and column count, and for
 * objects it builds the escaped key text once, so each row only appends the key text and values.
 */
#include "sql/rows.hpp"

#include <cstdint>
#include <string_view>

#include "shell/json_text.hpp"

namespace sql {

void RowSink::start_statement(sqlite3_stmt* stmt, RowShape shape) {
  shape_ = shape;
  columns_ = sqlite3_column_count(stmt);
  keys_.clear();
  if (shape_ != RowShape::Objects) return;
  keys_.reserve(static_cast<std::size_t>(columns_));
  for (int i = 0; i < columns_; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    // A column with no name gets an empty key.
    const std::string_view text = name ? name : "";
    bool repeated = false;
    // Result columns are few; a linear look-up per column, once per statement, is enough.
    for (auto& key : keys_) {
      if (key.name == text) {
        // For example, columns a, b, a give keys a (column 2) and b (column 1), so the row is
        // written as {"a":…,"b":…}.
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

TextRows::TextRows(std::string& out) : out_(out) { out_ += '['; }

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
      // Each byte is written as an integer from 0 to 255; a zero-length blob becomes [].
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
  // first_ persists across statements, so the rows of consecutive statements join one list.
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
