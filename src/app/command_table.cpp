/*
 * Builds one command table from every command file's entries, in the order greet, display window,
 * image files, camera.
 */
#include "app/command_table.hpp"

#include "app/commands/camera.hpp"
#include "app/commands/display_window.hpp"
#include "app/commands/greet.hpp"
#include "app/commands/image_files.hpp"

namespace app {

shell::OperationTable command_table() {
  shell::OperationTable table;
  for (auto part : {greet_commands(), display_window_commands(), image_file_commands(), camera_commands()}) {
    // Each part is a copy, so its entries can be moved out.
    for (auto& entry : part) table.push_back(std::move(entry));
  }
  return table;
}

}  // namespace app
