#include "sql/sql_plugin.hpp"

#include <memory>

#include "shell/app_handle.hpp"
#include "shell/runtime.hpp"
#include "sql/sql_service.hpp"

namespace sql {

namespace {

shell::OperationTable sql_operations(const std::shared_ptr<SqlService>& service) {
  shell::OperationTable table;
  for (const char* op : {"load", "select", "execute", "close"}) {
    table.push_back({op,
                     [service, op](shell::CommandRequest& r) -> shell::Json {
                       return service->call(op, r.payload, r.app->app_data_dir());
                     },
                     shell::RunsOn::worker});
  }
  return table;
}

class SqlPlugin final : public shell::TablePlugin {
 public:
  explicit SqlPlugin(std::shared_ptr<SqlService> service)
      : TablePlugin("sql", sql_operations(service)), service_(std::move(service)) {}

  void initialize(shell::AppHandle& app) override {
    app_ = &app;
    app.runtime();  // the runtime exists before the first page calls
  }

  void on_exit() override { service_->close_all(); }

 protected:
  void run(const shell::Operation& entry, shell::CommandRequest& req) override {
    if (!req.reply) return;  // nobody to answer
    if (!req.app) req.app = app_;
    if (!req.app) {
      req.reply->reject("the SQL plugin is not initialised");
      return;
    }
    // A task dropped unrun (runtime shut down) still answers, so the page always gets exactly
    // one answer.
    static const shell::RunnerTexts texts("unexpected failure in the SQL plugin",
                                          "could not start the SQL operation: ", "the SQL operation was cancelled");
    shell::run_operation(entry, std::move(req), texts);
  }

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

shell::PluginPtr SqlPluginBuilder::build() {
  return std::make_shared<SqlPlugin>(std::make_shared<SqlService>(std::move(migrations_)));
}

}  // namespace sql
