// The SQL plugin's operation path (JSON argument text in, envelope text out) against the bare
// SQLite C API running the same statements on the same file. Prints medians and their ratio.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "shell/json.hpp"
#include "sql/schema.hpp"
#include "sql/sql_service.hpp"
#include "sql_support.hpp"

namespace {

namespace fs = std::filesystem;
using shell::Json;
using Clock = std::chrono::steady_clock;

constexpr const char* kSelect = "SELECT * FROM scores ORDER BY id LIMIT 1000";
// A game's whole list at the scale a long event reaches.
constexpr const char* kSelectLarge = "SELECT * FROM scores ORDER BY id LIMIT 100000";
constexpr const char* kInsert =
    "INSERT INTO scores (snowflake, player, game, unit_id, unit_type, datum) VALUES (?, ?, ?, ?, ?, ?)";

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The baseline: one connection set up like the plugin's, statements prepared once.
struct Bare {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* select_large = nullptr;
  sqlite3_stmt* insert = nullptr;
  explicit Bare(const fs::path& file) {
    check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    sqlite3_busy_timeout(db, 5000);
    check(sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), db);
    check(sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr), db);
    check(sqlite3_prepare_v3(db, kSelectLarge, -1, SQLITE_PREPARE_PERSISTENT, &select_large, nullptr), db);
    check(sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr), db);
  }
  ~Bare() {
    sqlite3_finalize(select);
    sqlite3_finalize(select_large);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
  }

  // Reads every value out, as a caller of the C API must to use the rows.
  std::size_t select_all(sqlite3_stmt* select) {
    using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
    std::vector<std::vector<Value>> rows;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      const int n = sqlite3_column_count(select);
      std::vector<Value> row;
      row.reserve(n);
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(select, i)) {
          case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(select, i))); break;
          case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(select, i)); break;
          case SQLITE_NULL: row.emplace_back(); break;
          default:
            row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                         sqlite3_column_bytes(select, i)));
        }
      }
      rows.push_back(std::move(row));
    }
    check(rc, db);
    sqlite3_reset(select);
    return rows.size();
  }

  // Rows for the large select, in one transaction: the list is the subject, not the commits.
  void seed(int n) {
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int i = 0; i < n; ++i) insert_row(-100000 - i);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }

  void insert_row(int i) {
    const std::string snowflake = std::to_string(1000000 + i);
    sqlite3_bind_text(insert, 1, snowflake.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, "player-1", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, "game-1", -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 4, 1);
    sqlite3_bind_text(insert, 5, "score", -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 6, i);
    check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
};

std::string select_args(const char* query = kSelect) {
  Json a = {{"db", "sqlite:plexad.db"}, {"query", query}, {"values", Json::array()}};
  return a.dump();
}

std::string insert_args(int i) {
  Json a = {{"db", "sqlite:plexad.db"},
            {"query", kInsert},
            {"values", Json::array({std::to_string(1000000 + i), "player-1", "game-1", 1, "score", i})}};
  return a.dump();
}

// One page call: the shell parses the argument text, the plugin answers an envelope text.
std::string plugin_call(sql::SqlService& sql, const char* op, const std::string& args, const fs::path& dir) {
  return sqltest::envelope(sql, op, shell::Payload(Json::parse(args)), dir);
}

// Writers at once, each with its own connection as the baseline's pages would have: SQLite's
// lock alone decides who goes next, each loser polling in its busy handler.
struct RaceFigures {
  double ms = 0;
  int failures = 0;
};

RaceFigures bare_writers_at_once(const fs::path& file, int writers, int rows, int first) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(writers));
  std::vector<int> failures(writers, 0);
  const auto t = Clock::now();
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      sqlite3* db = nullptr;
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
      for (int i = 0; i < rows; ++i) {
        const std::string snowflake = std::to_string(first + w * rows + i);
        sqlite3_bind_text(insert, 1, snowflake.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, "player-1", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "game-1", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, 1);
        sqlite3_bind_text(insert, 5, "score", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, i);
        if (sqlite3_step(insert) != SQLITE_DONE) ++failures[w];
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      sqlite3_close_v2(db);
    });
  }
  for (auto& th : threads) th.join();
  RaceFigures f{ms_since(t), 0};
  for (int n : failures) f.failures += n;
  return f;
}

RaceFigures plugin_writers_at_once(sql::SqlService& sql, const fs::path& dir, int writers, int rows, int first) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(writers));
  std::vector<int> failures(writers, 0);
  const auto t = Clock::now();
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < rows; ++i) {
        const std::string answer = plugin_call(sql, "execute", insert_args(first + w * rows + i), dir);
        if (answer.compare(0, 11, "{\"ok\":true,") != 0) ++failures[w];
      }
    });
  }
  for (auto& th : threads) th.join();
  RaceFigures f{ms_since(t), 0};
  for (int n : failures) f.failures += n;
  return f;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/plx-sql-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = fs::path(tmpl) / "kordo";
  const fs::path file = dir / "plexad.db";

  sql::SqlService sql({{"sqlite:plexad.db", sql::host_migrations()}});
  std::string answer = plugin_call(sql, "load", R"({"db":"sqlite:plexad.db"})", dir);
  if (answer.find("\"ok\":true") == std::string::npos) {
    std::fprintf(stderr, "load failed: %s\n", answer.c_str());
    return 1;
  }
  Bare bare(file);
  for (int i = 0; i < 1000; ++i) bare.insert_row(-1 - i);  // the rows both selects read

  // One select measured three ways: the operation's value; that value then written as envelope
  // text (the reply path before rows were written as text); the page's envelope as the plugin
  // now writes it, rows straight from the statement. The C API runs first, on a heap that no
  // large answer has been through yet: its figures then do not depend on the plugin's.
  struct SelectFigures {
    std::vector<double> value, value_then_text, envelope, bare;
    std::size_t bytes = 0;
  };
  auto measure_bare = [&](SelectFigures& f, sqlite3_stmt* stmt, std::size_t rows_expected, int runs) {
    for (int r = 0; r < runs; ++r) {
      const auto t = Clock::now();
      if (bare.select_all(stmt) != rows_expected) std::exit(1);
      f.bare.push_back(ms_since(t));
    }
  };
  auto measure_plugin = [&](SelectFigures& f, const char* query, std::size_t rows_expected, int runs) {
    for (int r = 0; r < runs; ++r) {
      auto t = Clock::now();
      Json rows = sqltest::select_value(sql, shell::Payload(Json::parse(select_args(query))));
      f.value.push_back(ms_since(t));
      const std::string old_text = shell::ok_envelope(rows);
      f.value_then_text.push_back(ms_since(t));
      t = Clock::now();
      const std::string text = plugin_call(sql, "select", select_args(query), dir);
      f.envelope.push_back(ms_since(t));
      f.bytes = text.size();
      // Both paths must answer the same text, or the comparison means nothing.
      if (text != old_text || rows.size() != rows_expected) {
        std::fprintf(stderr, "the two select paths differ\n");
        std::exit(1);
      }
    }
  };

  constexpr int kSelectRuns = 31, kLargeRuns = 7, kInsertRuns = 5, kRows = 1000, kLargeRows = 100000;
  bare.seed(kLargeRows - kRows);
  SelectFigures small, large;
  measure_bare(small, bare.select, kRows, kSelectRuns);
  measure_bare(large, bare.select_large, kLargeRows, kLargeRuns);
  measure_plugin(small, kSelect, kRows, kSelectRuns);
  measure_plugin(large, kSelectLarge, kLargeRows, kLargeRuns);

  std::vector<double> ins_plugin, ins_bare;
  int next = 0;
  for (int r = 0; r < kInsertRuns; ++r) {
    auto t = Clock::now();
    for (int i = 0; i < kRows; ++i) {
      answer = plugin_call(sql, "execute", insert_args(next++), dir);
      if (answer.compare(0, 11, "{\"ok\":true,") != 0) {
        std::fprintf(stderr, "insert failed: %s\n", answer.c_str());
        return 1;
      }
    }
    ins_plugin.push_back(ms_since(t));
    t = Clock::now();
    for (int i = 0; i < kRows; ++i) bare.insert_row(next++);
    ins_bare.push_back(ms_since(t));
  }

  // Five pages saving at once: the plugin's writers take turns, the baseline's race.
  constexpr int kWriters = 5, kWriterRows = 200, kRaceRuns = 3;
  std::vector<double> race_plugin, race_bare;
  int race_plugin_failures = 0, race_bare_failures = 0;
  for (int r = 0; r < kRaceRuns; ++r) {
    const RaceFigures p = plugin_writers_at_once(sql, dir, kWriters, kWriterRows, next);
    next += kWriters * kWriterRows;
    const RaceFigures b = bare_writers_at_once(file, kWriters, kWriterRows, next);
    next += kWriters * kWriterRows;
    race_plugin.push_back(p.ms);
    race_bare.push_back(b.ms);
    race_plugin_failures += p.failures;
    race_bare_failures += b.failures;
  }

  std::printf("SQLite %s, file %s\n", sqlite3_libversion(), file.c_str());
  std::printf("%-52s %10s %10s %7s\n", "case (median)", "plugin ms", "C API ms", "ratio");
  auto report = [](const char* what, const std::vector<double>& plugin, const std::vector<double>& base,
                   const char* note) {
    const double p = median(plugin), b = median(base);
    std::printf("%-52s %10.3f %10.3f %6.2fx   %s\n", what, p, b, p / b, note);
  };
  for (const auto* f : {&small, &large}) {
    const bool is_small = f == &small;
    const std::string n = is_small ? "1000" : "100,000";
    const std::string runs = "(" + std::to_string(is_small ? kSelectRuns : kLargeRuns) + " runs)";
    const std::string size = "(answer " + std::to_string(f->bytes) + " bytes)";
    report(("select " + n + " score rows, JSON value out").c_str(), f->value, f->bare, runs.c_str());
    report(("select " + n + " rows, value then envelope text").c_str(), f->value_then_text, f->bare, "");
    report(("select " + n + " rows, envelope text out").c_str(), f->envelope, f->bare, size.c_str());
  }
  report("insert 1000 rows, one call each", ins_plugin, ins_bare, "(5 runs, envelope text out)");
  const std::string failed = "(3 runs; failed: plugin " + std::to_string(race_plugin_failures) + ", C API " +
                             std::to_string(race_bare_failures) + ")";
  report("5 writers at once, 200 inserts each", race_plugin, race_bare, failed.c_str());

  sql.close_all();
  std::error_code ec;
  fs::remove_all(tmpl, ec);
  return 0;
}
