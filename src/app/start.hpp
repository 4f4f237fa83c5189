#pragma once

namespace app {

// The one start-up routine: registers the migration and the command table, builds the
// application context on its own thread and hands the main thread to the event loop.
// Never returns: the process exits with the loop's exit code (or 101 on a start-up failure).
[[noreturn]] void start();

}  // namespace app
