#pragma once

namespace shell::gtk {

// Chooses how the web processes draw, through the environment they inherit from this process.
// Called once before GTK starts, while this process has no other thread; whatever the user set
// in the environment stands.
void choose_web_rendering();

}  // namespace shell::gtk
