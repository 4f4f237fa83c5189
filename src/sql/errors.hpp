#pragma once
#include <stdexcept>
#include <string>

struct sqlite3;

namespace sql {

// A refused operation; what() is the whole text the page receives.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SQLite refused something: "error returned from database: (code: N) message".
class DatabaseError : public SqlError {
 public:
  DatabaseError(int code, std::string message);
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  int code_;
  std::string message_;
};

// The connection's latest failure, with SQLite's extended result code.
DatabaseError last_error(sqlite3* db);

}  // namespace sql
