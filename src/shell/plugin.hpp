#pragma once
#include <memory>
#include <string>

#include "shell/ipc.hpp"
#include "shell/operation.hpp"

namespace shell {

class AppHandle;

// A shell plugin answers "plugin:<name>|<operation>" calls that passed the grant check.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;

  // Called once while the application is built; the main thread waits for it.
  virtual void initialize(AppHandle&) {}

  // Called on the main thread. Must settle req.reply exactly once, here or later from a task.
  // Answering false means "no such operation": the shell answers its not-found text.
  virtual bool handle(const std::string& operation, CommandRequest& req) = 0;

  // The shell's exit event: called on the main thread after the loop ended; returns when the
  // plugin's resources are released.
  virtual void on_exit() {}

  // A window was destroyed (plugins that keep per-window state drop it).
  virtual void on_window_destroyed(const std::string& /*label*/) {}
};
using PluginPtr = std::shared_ptr<Plugin>;

// A plugin whose operations are one table: handle() finds the entry and runs it.
class TablePlugin : public Plugin {
 public:
  std::string name() const final { return name_; }
  bool handle(const std::string& operation, CommandRequest& req) override;
  const OperationTable& operations() const { return operations_; }

 protected:
  TablePlugin(std::string name, OperationTable operations)
      : name_(std::move(name)), operations_(std::move(operations)) {}

  // Runs one entry: by default where the entry says, with the shell's own texts.
  virtual void run(const Operation& entry, CommandRequest& req);

 private:
  std::string name_;
  OperationTable operations_;
};

}  // namespace shell
