#pragma once
// The SQL service as the tests call it: a select's rows built as one JSON value (the oracle of
// the text the plugin writes), and any operation answered as the page's envelope.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ipc.hpp"
#include "shell/json.hpp"
#include "sql/rows.hpp"
#include "sql/sql_service.hpp"

namespace sqltest {

// The rows built as one JSON value by the JSON library, cell by cell.
class JsonRows final : public sql::RowSink {
 public:
  void add_row(sqlite3_stmt* stmt) override;
  shell::Json take() { return std::move(rows_); }

 private:
  shell::Json rows_ = shell::Json::array();
};

// A select's value with its rows built as JsonRows. Throws as the service does.
shell::Json select_value(sql::SqlService& service, const shell::Payload& args);

// Any of the four operations answered as the page's envelope text, as the plugin answers it;
// never throws.
std::string envelope(sql::SqlService& service, std::string_view operation, const shell::Payload& args,
                     const std::optional<std::filesystem::path>& data_dir);

}  // namespace sqltest
