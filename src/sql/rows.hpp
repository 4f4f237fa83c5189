#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "shell/json.hpp"

namespace sql {

// How select answers each row: an object keyed by column name, or the list of its values.
enum class RowShape { Objects, Arrays };

// Where a select's rows go as its statements step. Rows of every statement of a call go to one
// list, in order.
class RowSink {
 public:
  explicit RowSink(RowShape shape) : shape_(shape) {}
  RowSink(const RowSink&) = delete;
  RowSink& operator=(const RowSink&) = delete;
  virtual ~RowSink() = default;

  // Called once per statement, before its first row.
  void start_statement(sqlite3_stmt* stmt);
  virtual void add_row(sqlite3_stmt* stmt) = 0;

 protected:
  // An object row's keys in order, each with the column it takes its value from: a repeated
  // name keeps its first position and the last such column's value.
  struct Key {
    std::string name;
    int column = 0;
    std::string text;  // the key as JSON text with its colon, written once per statement
  };
  RowShape shape_;
  int columns_ = 0;
  std::vector<Key> keys_;
};

// The rows built as one JSON value.
class JsonRows final : public RowSink {
 public:
  using RowSink::RowSink;
  void add_row(sqlite3_stmt* stmt) override;
  shell::Json take() { return std::move(rows_); }

 private:
  shell::Json rows_ = shell::Json::array();
};

// The same rows written straight as that value's JSON text, character for character: a large
// answer's cost is then SQLite's and the text's, with no value built per cell.
class TextRows final : public RowSink {
 public:
  TextRows(RowShape shape, std::string& out);
  void add_row(sqlite3_stmt* stmt) override;
  // Closes the list; the text is then complete.
  void finish();

 private:
  void append_column(sqlite3_stmt* stmt, int i);

  std::string& out_;
  bool first_ = true;
};

}  // namespace sql
