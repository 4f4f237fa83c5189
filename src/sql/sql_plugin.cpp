#include "sql/sql_plugin.hpp"

#include <memory>

#include "shell/app_handle.hpp"
#include "shell/runtime.hpp"
#include "sql/sql_service.hpp"

namespace sql {

namespace {

// Rejects the call if the task that should answer it is dropped unrun (runtime shut down), so
// the page always gets exactly one answer.
struct AnswerGuard {
  shell::ReplyPtr reply;
  ~AnswerGuard() {
    if (reply && !reply->settled()) reply->reject("the SQL operation was cancelled");
  }
};

class SqlPlugin final : public shell::Plugin {
 public:
  explicit SqlPlugin(std::map<std::string, std::vector<SchemaMigration>> migrations)
      : service_(std::make_shared<SqlService>(std::move(migrations))) {}

  std::string name() const override { return "sql"; }

  void initialize(shell::AppHandle& app) override {
    app_ = &app;
    app.runtime();  // the runtime exists before the first page calls
  }

  bool handle(const std::string& operation, shell::CommandRequest& req) override {
    if (!SqlService::is_operation(operation)) return false;
    if (!req.reply) return true;  // nobody to answer
    auto guard = std::make_shared<AnswerGuard>();
    guard->reply = req.reply;
    shell::AppHandle* app = req.app ? req.app : app_;
    if (!app) {
      req.reply->reject("the SQL plugin is not initialised");
      return true;
    }
    try {
      app->runtime().spawn([service = service_, app, operation, payload = req.payload, guard] {
        const auto& reply = guard->reply;
        try {
          reply->resolve(service->call(operation, payload, app->app_data_dir()));
        } catch (const std::exception& e) {
          reply->reject(e.what());
        } catch (...) {
          reply->reject("unexpected failure in the SQL plugin");
        }
      });
    } catch (const std::exception& e) {
      req.reply->reject(std::string("could not start the SQL operation: ") + e.what());
    }
    return true;
  }

  void on_exit() override { service_->close_all(); }

 private:
  std::shared_ptr<SqlService> service_;
  shell::AppHandle* app_ = nullptr;
};

}  // namespace

SqlPluginBuilder& SqlPluginBuilder::add_migrations(std::string db, std::vector<SchemaMigration> migrations) {
  auto& list = migrations_[std::move(db)];
  for (auto& m : migrations) list.push_back(std::move(m));
  return *this;
}

shell::PluginPtr SqlPluginBuilder::build() { return std::make_shared<SqlPlugin>(std::move(migrations_)); }

}  // namespace sql
