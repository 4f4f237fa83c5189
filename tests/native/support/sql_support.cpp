/*
 * Builds a select's rows as one JSON value, cell by cell, and wraps service calls as envelope text
 * for the tests. column_value maps each SQLite storage class to JSON, with blobs as arrays of byte
 * values. JsonRows::add_row applies it to each column of a row, producing an array or an object
 * keyed by the sink's column keys. envelope sends select through its text path and every other
 * operation through call, and turns any exception into an error envelope.
 */
#include "sql_support.hpp"

#include <cstdint>
#include <exception>

namespace sqltest {

using shell::Json;

namespace {

Json column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      // Copied by byte length, so text with embedded zero bytes is kept whole; a null pointer
      // gives an empty string.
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
    // NULL becomes JSON null.
    default: return Json();
  }
}

}  // namespace

void JsonRows::add_row(sqlite3_stmt* stmt) {
  if (shape_ == sql::RowShape::Arrays) {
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
  // Each key carries the column it reads, so the object has one entry per key, not per column.
  for (const auto& key : keys_) obj.emplace_back(key.name, column_value(stmt, key.column));
  rows_.push_back(std::move(row));
}

Json select_value(sql::SqlService& service, const shell::Payload& args) {
  JsonRows rows;
  service.select(args, rows);
  return rows.take();
}

std::string envelope(sql::SqlService& service, std::string_view operation, const shell::Payload& args,
                     const std::optional<std::filesystem::path>& data_dir) {
  try {
    // select is answered from the service's own row text, not from JsonRows.
    if (operation == "select") return shell::ok_envelope_text(service.select_text(args));
    return shell::ok_envelope(service.call(operation, args, data_dir));
  } catch (const std::exception& e) {
    return shell::error_envelope(e.what());
  } catch (...) {
    return shell::error_envelope("unexpected failure in the SQL plugin");
  }
}

}  // namespace sqltest
