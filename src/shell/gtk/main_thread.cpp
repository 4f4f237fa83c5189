#include "shell/gtk/main_thread.hpp"

#include <thread>

namespace shell::gtk {

namespace {
std::thread::id main_thread;
}

void mark_main_thread() { main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread; }

}  // namespace shell::gtk
