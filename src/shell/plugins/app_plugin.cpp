/*
 * Builds the "app" command table, whose four operations each return one field of the application
 * context, run on the main thread.
 */
#include "shell/plugins/app_plugin.hpp"

namespace shell {

// Each lambda captures the context by reference, so the context must outlive the plugin, and every
// call reads the values it holds at that moment.
AppPlugin::AppPlugin(const ApplicationContext& context)
    : TablePlugin(
          "app",
          {
              {"name", [&context](CommandRequest&) -> Json { return context.package.name; }, RunsOn::main_thread},
              {"version", [&context](CommandRequest&) -> Json { return context.package.version; }, RunsOn::main_thread},
              {"identifier", [&context](CommandRequest&) -> Json { return context.identifier; }, RunsOn::main_thread},
              {"shell_version", [&context](CommandRequest&) -> Json { return context.version; }, RunsOn::main_thread},
          }) {}

}  // namespace shell
