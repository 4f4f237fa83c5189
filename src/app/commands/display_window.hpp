#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/operation.hpp"

namespace app {

struct DisplayWindowPlan {
  std::string label;
  std::string url;
  std::string title;
  std::string game_line;  // "Game parameter: ..., Display Index: N"
};

// Everything create_display_window derives before it asks for the window.
DisplayWindowPlan plan_display_window(const std::optional<std::string>& game,
                                      const std::optional<std::uint32_t>& display_index);

// Unreserved characters stay; every other byte becomes %XX.
std::string percent_encode(std::string_view text);

// Opens a display window of one game on viewer.html; throws CommandError with the shell's text
// when the window cannot be built (bad label, label in use).
void create_display_window(shell::AppHandle& app, const std::optional<std::string>& game,
                           const std::optional<std::uint32_t>& display_index, std::uint32_t width,
                           std::uint32_t height);

// create_display_window {game?, displayIndex?, width, height}, on a runtime worker.
shell::OperationTable display_window_commands();

}  // namespace app
