#include "app/start.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/command_table.hpp"
#include "shell/builder.hpp"
#include "shell/context.hpp"
#include "shell/thread_name.hpp"
#include "sql/schema.hpp"
#include "sql/sql_plugin.hpp"

namespace app {

namespace {

constexpr std::size_t kContextStack = std::size_t{8} * 1024 * 1024;

[[noreturn]] void fail_start(const std::string& report) {
  std::fflush(stdout);
  std::cerr << report << std::endl;
  // Not exit(): GTK, WebKit and the runtime may have threads running by now, and the process's
  // static objects must not be destroyed under them.
  _exit(101);
}

struct ContextJob {
  std::optional<shell::ApplicationContext> context;
  bool panicked = false;
  std::string what;
};

void* build_context(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  shell::name_this_thread("gen-app-context");
  try {
    job->context = shell::build_application_context();
  } catch (const std::exception& e) {
    job->panicked = true;
    job->what = e.what();
  } catch (...) {
    job->panicked = true;
  }
  return nullptr;
}

// The context (with its asset table) is built on a thread with a large stack, not on the
// main thread.
shell::ApplicationContext context_on_own_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  ContextJob job;
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, &build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (job.panicked || !job.context) {
    fail_start("the generated application context panicked during creation" +
               (job.what.empty() ? std::string() : ": " + job.what));
  }
  return std::move(*job.context);
}

}  // namespace

void start() {
  shell::Builder builder;
  builder.plugin(
      sql::SqlPluginBuilder().add_migrations(std::string(sql::kMainDatabase), sql::host_migrations()).build());
  builder.commands(command_table());
  shell::ApplicationContext context = context_on_own_thread();
  std::unique_ptr<shell::Application> app;
  try {
    app = builder.build(std::move(context));
  } catch (const std::exception& e) {
    fail_start(std::string("error while running application: ") + e.what());
  }
  try {
    app->run();
  } catch (const std::exception& e) {
    fail_start(std::string("error while running application: ") + e.what());
  }
  std::abort();  // run() never returns
}

}  // namespace app
