#include "sql/sql_plugin.hpp"

#include <memory>

#include "shell/app_handle.hpp"
#include "shell/runtime.hpp"
#include "sql/sql_service.hpp"

namespace sql {

namespace {

shell::OperationTable sql_operations(const std::shared_ptr<SqlService>& service) {
  shell::OperationTable table;
  for (const char* op : {"load", "execute", "close"}) {
    table.push_back({op,
                     [service, op](shell::CommandRequest& r) -> shell::Json {
                       return service->call(op, r.payload, r.app->app_data_dir());
                     },
                     shell::RunsOn::worker});
  }
  // A select's rows are written as text straight from the statement: a list of 100,000 rows
  // would otherwise be built as one value per cell first.
  table.push_back({"select", {}, shell::RunsOn::worker, [service](shell::CommandRequest& r) {
                     return service->select_text(r.payload);
                   }});
  return table;
}

class SqlPlugin final : public shell::TablePlugin {
 public:
  explicit SqlPlugin(std::shared_ptr<SqlService> service)
      : TablePlugin("sql", sql_operations(service)), service_(std::move(service)) {}

  void initialize(shell::AppHandle& app) override {
    app_ = &app;
    threads_ = std::make_unique<shell::ThreadPool>("plx-sql", kThreads);
  }

  // Statements still running are interrupted: the process ends promptly whatever a page runs,
  // and each interrupted statement is rolled back, so the file stays sound.
  void on_exit() override {
    service_->shut_down();
    if (threads_) threads_->shutdown();
  }

 protected:
  void run(const shell::Operation& entry, shell::CommandRequest& req) override {
    if (!req.reply) return;  // nobody to answer
    if (!req.app) req.app = app_;
    if (!req.app || !threads_) {
      req.reply->reject("the SQL plugin is not initialised");
      return;
    }
    // A task dropped unrun (runtime shut down) still answers, so the page always gets exactly
    // one answer.
    static const shell::RunnerTexts kTexts("unexpected failure in the SQL plugin",
                                           "could not start the SQL operation: ", "the SQL operation was cancelled");
    shell::run_operation_on(*threads_, entry, std::move(req), kTexts);
  }

 private:
  // Statements run on threads of their own, one per connection the pool may open: a page's
  // long statement (or a wait on another program's lock) holds none of the runtime's threads.
  static constexpr std::size_t kThreads = kDefaultMaxConnections;

  std::shared_ptr<SqlService> service_;
  shell::AppHandle* app_ = nullptr;
  std::unique_ptr<shell::ThreadPool> threads_;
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
