#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/context.hpp"
#include "shell/core.hpp"
#include "shell/operation.hpp"
#include "shell/plugin.hpp"

namespace shell {

class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Application {
 public:
  virtual ~Application() = default;
  // Runs the event loop on the calling (main) thread. When the loop is ready the configured
  // windows are created; when the last window is gone the plugins get the exit event and the
  // process exits with the loop's exit code. Throws ShellError when a configured window cannot
  // be created.
  [[noreturn]] virtual void run() = 0;
};

class Builder {
 public:
  // Registering a plugin replaces an earlier one of the same name.
  Builder& plugin(PluginPtr p);
  // The application's commands; names match exactly (case-sensitive, whole name).
  Builder& commands(OperationTable table);
  // Implemented by the platform backend. Throws ShellError on failure.
  std::unique_ptr<Application> build(ApplicationContext context);

 private:
  std::vector<PluginPtr> plugins_;
  OperationTable commands_;
};

}  // namespace shell
