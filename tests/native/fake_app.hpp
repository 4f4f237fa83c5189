#pragma once
// The one stand-in application of the native tests: a data folder, a runtime and no windows.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/runtime.hpp"
#include "shell/user_data_dir.hpp"

namespace fakes {

class FakeApp final : public shell::AppHandle {
 public:
  // Its own runtime; the data folder found by the user rule from XDG_DATA_HOME and HOME as they
  // are when asked.
  FakeApp() : own_runtime_(std::make_unique<shell::Runtime>(8, 2)), runtime_(*own_runtime_) {}
  // A fixed data folder (none: the folder cannot be found) and a runtime the test holds.
  FakeApp(std::optional<std::filesystem::path> data_dir, shell::Runtime& runtime)
      : fixed_dir_(true), dir_(std::move(data_dir)), runtime_(runtime) {}

  std::optional<std::filesystem::path> app_data_dir() const override {
    if (fixed_dir_) return dir_;
    return shell::user_data_dir(getenv("XDG_DATA_HOME"), getenv("HOME"), id_);
  }
  const std::string& identifier() const override { return id_; }
  shell::Runtime& runtime() override { return runtime_; }
  std::optional<std::string> create_window(const shell::WindowSpec&, std::function<void(shell::WindowEvent)>) override {
    return "no windows here";
  }
  void emit(const std::string&, const shell::Json&) override {}

 private:
  std::string id_ = "kordo";
  bool fixed_dir_ = false;
  std::optional<std::filesystem::path> dir_;
  std::unique_ptr<shell::Runtime> own_runtime_;
  shell::Runtime& runtime_;
};

}  // namespace fakes
