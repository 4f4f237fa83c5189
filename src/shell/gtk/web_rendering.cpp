#include "shell/gtk/web_rendering.hpp"

#include <glib.h>

namespace shell::gtk {

void choose_web_rendering() {
  // Pages are painted by Skia on the CPU and only composited with GL. Skia's GPU painting runs on
  // worker threads beside the compositor's; on Mesa's software rasterizer (a machine without a
  // working GPU driver, or a virtual display) that pair crashes the web process within minutes
  // of steady score entry (segfaults in swrast_dri.so). A board is text and flat colour, which
  // the CPU paints nearly as fast.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // One painting thread per page: every board is a web process of its own, and more threads in
  // each only contend for the same cores with the page's script and the compositor.
  g_setenv("WEBKIT_SKIA_CPU_PAINTING_THREADS", "1", FALSE);
}

}  // namespace shell::gtk
