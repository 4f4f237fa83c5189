import { useEffect } from "react";
import { BrowserRouter, Route, Routes } from "react-router";
import { getCurrentWindowLabel } from "../../shell/ipc";
import { ErrorBoundary } from "../../ui/ErrorBoundary";
import { ViewDisplay } from "../../features/scoreboard/ViewDisplay";
import { ViewMain } from "./ViewMain";
import { checkWindowType } from "../../features/navigation/windowCheck";

export function App() {
  useEffect(() => {
    checkWindowType({
      getLabel: getCurrentWindowLabel,
      pathname: window.location.pathname,
      search: window.location.search,
      navigate: (address) => window.location.assign(address),
    });
  }, []);

  return (
    <ErrorBoundary>
      <BrowserRouter>
        <Routes>
          <Route path="/display" element={<ViewDisplay />} />
          <Route
            path="*"
            element={
              <div className="h-screen w-screen overflow-hidden bg-black">
                <ViewMain />
              </div>
            }
          />
        </Routes>
      </BrowserRouter>
    </ErrorBoundary>
  );
}
