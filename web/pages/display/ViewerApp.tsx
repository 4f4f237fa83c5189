import { Component, lazy, Suspense, useState, type ReactNode } from "react";
import { readViewerQuery, type ViewerQuery } from "../../features/scoreboard/viewerQuery";

// Only a display window in display mode loads the table, the slide and their stores' users.
const DisplayTableWrapper = lazy(() => import("../../features/scoreboard/DisplayTableWrapper"));

class ViewerErrorScreen extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error("Error in ViewerApp:", error);
  }
  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="flex h-screen w-screen flex-col items-center justify-center bg-red-950 text-white">
        <h1 className="text-3xl font-bold">Display Error</h1>
        <p className="text-red-300">Unable to load display window</p>
      </div>
    );
  }
}

function Loading() {
  return (
    <div className="text-center">
      <div className="text-2xl text-white">Loading Display...</div>
      <div className="text-sm text-gray-400">Initializing game data...</div>
    </div>
  );
}

/** The display page: the idle screen, or one display of one game as the address asks. */
export function ViewerApp() {
  // Read once: a display window keeps the display it was opened for.
  const [query] = useState<ViewerQuery>(() => readViewerQuery(window.location.search));
  return (
    <ViewerErrorScreen>
      {query.display ? (
        <div className="flex h-screen w-screen items-center justify-center overflow-hidden bg-black text-white">
          <Suspense fallback={<Loading />}>
            <DisplayTableWrapper game={query.game} displayIndex={query.displayIndex} fetchIntervalSeconds={10} />
          </Suspense>
        </div>
      ) : (
        <div className="flex h-screen w-screen flex-col items-center justify-center bg-neutral-900 text-white">
          <h1 className="text-5xl font-bold">Plexadrome Viewer</h1>
          <p className="text-gray-400">Ready for display mode</p>
        </div>
      )}
    </ViewerErrorScreen>
  );
}
