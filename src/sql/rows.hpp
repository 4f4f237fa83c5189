#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

namespace sql {

// How select answers each row: an object keyed by column name, or the list of its values.
enum class RowShape { Objects, Arrays };

// Where a select's rows go as its statements step. Rows of every statement of a call go to one
// list, in order.
class RowSink {
 public:
  RowSink() = default;
  RowSink(const RowSink&) = delete;
  RowSink& operator=(const RowSink&) = delete;
  virtual ~RowSink() = default;

  // Called once per statement, before its first row, with the shape the call asked for.
  void start_statement(sqlite3_stmt* stmt, RowShape shape);
  virtual void add_row(sqlite3_stmt* stmt) = 0;

 protected:
  // An object row's keys in order, each with the column it takes its value from: a repeated
  // name keeps its first position and the last such column's value.
  struct Key {
    std::string name;
    int column = 0;
    std::string text;  // the key as JSON text with its colon, written once per statement
  };
  RowShape shape_ = RowShape::Objects;
  int columns_ = 0;
  std::vector<Key> keys_;
};

// The rows written straight as JSON text: a large answer's cost is then SQLite's and the
// text's, with no value built per cell. Integers, reals, text (broken UTF-8 replaced), blobs as
// lists of bytes, NULL as null.
class TextRows final : public RowSink {
 public:
  explicit TextRows(std::string& out);
  void add_row(sqlite3_stmt* stmt) override;
  // Closes the list; the text is then complete.
  void finish();

 private:
  void append_column(sqlite3_stmt* stmt, int i);

  std::string& out_;
  bool first_ = true;
};

}  // namespace sql
