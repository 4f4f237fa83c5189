#include "app/command_table.hpp"

#include <memory>

#include "app/command_error.hpp"
#include "app/commands/display_window.hpp"
#include "shell/app_handle.hpp"
#include "shell/command_args.hpp"
#include "shell/runtime.hpp"

#if __has_include("app/commands/image_files.hpp")
#include "app/commands/image_files.hpp"
#define PLEXADROME_HAVE_IMAGE_COMMANDS 1
#endif

namespace app {

using shell::CommandRequest;
using shell::Json;
using shell::read_command_arg;

std::string greet(const std::string& name) { return "Hello, " + name + "! Welcome to Plexadrome!"; }

namespace {

template <class T>
T arg(const CommandRequest& req, const char* key) {
  return read_command_arg<T>(req.payload, req.name, key);
}

std::vector<CommandEntry> default_table() {
  std::vector<CommandEntry> t;
  t.push_back({"greet", true, [](CommandRequest& r) -> Json { return greet(arg<std::string>(r, "name")); }});
  t.push_back({"create_display_window", false, [](CommandRequest& r) -> Json {
                 auto game = arg<std::optional<std::string>>(r, "game");
                 auto index = arg<std::optional<std::uint32_t>>(r, "displayIndex");
                 auto width = arg<std::uint32_t>(r, "width");
                 auto height = arg<std::uint32_t>(r, "height");
                 create_display_window(*r.app, game, index, width, height);
                 return nullptr;
               }});
#ifdef PLEXADROME_HAVE_IMAGE_COMMANDS
  t.push_back({"save_background_image", false, [](CommandRequest& r) -> Json {
                 auto file = arg<std::string>(r, "fileName");
                 auto data = arg<std::string>(r, "imageData");
                 return save_background_image(*r.app, file, data);
               }});
  t.push_back({"delete_background_image", false, [](CommandRequest& r) -> Json {
                 delete_background_image(*r.app, arg<std::string>(r, "fileName"));
                 return nullptr;
               }});
  t.push_back({"get_background_image_path", false, [](CommandRequest& r) -> Json {
                 return get_background_image_path(*r.app, arg<std::string>(r, "fileName"));
               }});
  t.push_back({"get_background_image_data", false, [](CommandRequest& r) -> Json {
                 return get_background_image_data(*r.app, arg<std::string>(r, "fileName"));
               }});
#endif
  return t;
}

}  // namespace

CommandDispatcher::CommandDispatcher() : table_(default_table()) {}

void run_command(const CommandEntry& entry, CommandRequest& req) {
  try {
    req.reply->resolve(entry.body(req));
  } catch (const shell::ArgumentError& e) {
    req.reply->reject(e.what());
  } catch (const CommandError& e) {
    req.reply->reject(e.what());
  } catch (const std::exception& e) {
    req.reply->reject(e.what());
  } catch (...) {
    req.reply->reject("command " + req.name + " failed");
  }
}

bool CommandDispatcher::operator()(CommandRequest& req) const {
  for (const auto& entry : table_) {
    if (entry.name != req.name) continue;
    if (entry.on_main_thread || !req.app) {
      run_command(entry, req);
    } else {
      auto shared = std::make_shared<CommandRequest>(std::move(req));
      const CommandEntry* e = &entry;  // the table outlives every task
      shared->app->runtime().spawn([e, shared] { run_command(*e, *shared); });
    }
    return true;
  }
  return false;
}

}  // namespace app
