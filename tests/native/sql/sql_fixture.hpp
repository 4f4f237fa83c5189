/*
 * SqlPluginTest creates a temporary root, points XDG_DATA_HOME at it and starts a plugin; RawDb
 * opens the resulting files directly, and Answer holds a decoded reply envelope. call_async sends
 * a command request whose reply callback receives the envelope text, call blocks on that callback
 * through a promise, and load, select and execute wrap call with the default connection string.
 */
#pragma once
// Shared by the SQL plugin tests: the fake application with its own runtime, a fresh
// XDG_DATA_HOME per test, and a synchronous way to call plugin operations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "fake_app.hpp"
#include "shell/ipc.hpp"
#include "shell/json.hpp"
#include "shell/runtime.hpp"
#include "sql/schema.hpp"
#include "sql/sql_plugin.hpp"

namespace sqltest {

namespace fs = std::filesystem;
using shell::Json;

// Decoded reply: value is set only when ok, error only when not, and envelope keeps the raw text.
struct Answer {
  bool ok = false;
  Json value;
  std::string error;
  std::string envelope;
};

inline Answer parse_envelope(const std::string& env) {
  Answer a;
  a.envelope = env;
  Json j = Json::parse(env);
  // at() throws if the envelope lacks ok, or lacks value or error for its outcome, so a malformed
  // reply fails the test loudly.
  a.ok = j.at("ok").get<bool>();
  if (a.ok)
    a.value = j.at("value");
  else
    a.error = j.at("error").get<std::string>();
  return a;
}

// A raw connection on a file, for preparing fixtures and looking at results.
class RawDb {
 public:
  explicit RawDb(const fs::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
    }
    // Waits up to 5 s on a locked file, so reading while the plugin writes does not fail at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  sqlite3* get() const { return db_; }
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
    }
    sqlite3_free(err);
  }
  // The first column of the first row as text ("<null>" when NULL, "<none>" without a row).
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      // Returns "<error>" when the statement cannot be prepared, after recording a failure.
      return "<error>";
    }
    std::string out = "<none>";
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(s, 0);
      out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class SqlPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plx-sql-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Set before start() so the plugin built there places its files under root_, in folder().
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    start();
  }
  void TearDown() override {
    stop();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A fresh plugin, as a new process would build it.
  void start(std::vector<sql::SchemaMigration> migrations = sql::host_migrations()) {
    plugin_ = sql::SqlPluginBuilder().add_migrations("sqlite:plexad.db", std::move(migrations)).build();
    plugin_->initialize(app_);
  }
  void stop() {
    // on_exit runs before the plugin is released, as at process end.
    if (plugin_) plugin_->on_exit();
    plugin_.reset();
  }

  fs::path folder() const { return root_ / "kordo"; }
  fs::path db_file(const std::string& name = "plexad.db") const { return folder() / name; }

  // Starts an operation; `on_answer` runs on the worker thread that settles the reply.
  void call_async(const std::string& op, const Json& args, std::function<void(std::string)> on_answer) {
    shell::CommandRequest req;
    req.name = "plugin:sql|" + op;
    req.payload = args;
    req.window = {"main", true};
    req.app = &app_;
    req.reply = std::make_shared<shell::CallbackReply>(std::move(on_answer));
    // handle must accept the operation; the reply then arrives later on the worker thread.
    ASSERT_TRUE(plugin_->handle(op, req));
  }

  Answer call(const std::string& op, const Json& args) {
    // Shared ownership keeps the promise alive if the reply comes after call has given up and
    // returned.
    auto done = std::make_shared<std::promise<std::string>>();
    auto fut = done->get_future();
    call_async(op, args, [done](std::string env) { done->set_value(std::move(env)); });
    if (fut.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << op << " did not answer";
      // On timeout an empty Answer is returned, which reads as not ok with no error text.
      return {};
    }
    return parse_envelope(fut.get());
  }

  Answer load(const std::string& db = "sqlite:plexad.db") { return call("load", {{"db", db}}); }
  Answer select(const std::string& query, Json values = Json::array(), const std::string& db = "sqlite:plexad.db") {
    return call("select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  Answer execute(const std::string& query, Json values = Json::array(), const std::string& db = "sqlite:plexad.db") {
    return call("execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }

  fs::path root_;
  fakes::FakeApp app_;
  shell::PluginPtr plugin_;
};

}  // namespace sqltest
