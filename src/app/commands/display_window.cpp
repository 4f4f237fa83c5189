/*
 * Handles the create_display_window command. From an optional game and display index it derives
 * the window's label, viewer address, title and a log line, then asks the shell for a resizable,
 * focused, centred window of the given size.
 */
#include "app/commands/display_window.hpp"

#include "app/command_error.hpp"
#include "app/log.hpp"
#include "app/quoted.hpp"
#include "shell/command_args.hpp"

namespace app {

// Works byte by byte on unsigned values, so each byte above 0x7F becomes its own two hex digits;
// "a b&c" gives "a%20b%26c".
std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// An absent game reads "default" in the label, title and log line but adds no game key; an absent
// index reads 0 but adds no displayIndex key. Game "pong" with index 2 gives label
// "display-pong-2", address "viewer.html?mode=display&game=pong&displayIndex=2" and a title ending
// "pong (3)".
DisplayWindowPlan plan_display_window(const std::optional<std::string>& game,
                                      const std::optional<std::uint32_t>& display_index) {
  const std::string game_text = game.value_or("default");
  const std::uint32_t index = display_index.value_or(0);
  DisplayWindowPlan plan;
  // The label carries the game text unencoded; a label the shell refuses surfaces as the
  // CommandError from create_window.
  plan.label = "display-" + game_text + "-" + std::to_string(index);
  plan.url = "viewer.html?mode=display";
  // The game goes into the address percent-encoded, so no game text can add query keys.
  if (game) plan.url += "&game=" + percent_encode(*game);
  if (display_index) plan.url += "&displayIndex=" + std::to_string(index);
  // Counted in 64 bits: the last index (4294967295) is display number 4294967296.
  plan.title = "Plexadrome Display - " + game_text + " (" + std::to_string(std::uint64_t(index) + 1) + ")";
  plan.game_line = "Game parameter: " + app::quoted(game_text) + ", Display Index: " + std::to_string(index);
  return plan;
}

void create_display_window(shell::AppHandle& app, const std::optional<std::string>& game,
                           const std::optional<std::uint32_t>& display_index, std::uint32_t width,
                           std::uint32_t height) {
  DisplayWindowPlan plan = plan_display_window(game, display_index);
  out_line("Creating display window with URL: " + plan.url);
  out_line(plan.game_line);

  shell::WindowSpec spec;
  spec.label = plan.label;
  spec.url = plan.url;
  spec.title = plan.title;
  spec.width = static_cast<double>(width);
  spec.height = static_cast<double>(height);
  spec.resizable = true;
  spec.fullscreen = false;
  spec.focused = true;
  spec.centered = true;
  auto on_event = [](shell::WindowEvent ev) {
    if (ev == shell::WindowEvent::CloseRequested) out_line("Display window closed");
  };
  // create_window answers error text only on failure; the window's close request is only logged.
  if (auto err = app.create_window(spec, on_event)) throw CommandError(*err);
}

shell::OperationTable display_window_commands() {
  using shell::read_arg;
  return {{"create_display_window",
           [](shell::CommandRequest& r) -> shell::Json {
             // game and displayIndex are read as optional values, while width and height are read
             // as plain unsigned numbers.
             auto game = read_arg<std::optional<std::string>>(r, "game");
             auto index = read_arg<std::optional<std::uint32_t>>(r, "displayIndex");
             auto width = read_arg<std::uint32_t>(r, "width");
             auto height = read_arg<std::uint32_t>(r, "height");
             create_display_window(*r.app, game, index, width, height);
             return nullptr;
           },
           shell::RunsOn::worker}};
}

}  // namespace app
