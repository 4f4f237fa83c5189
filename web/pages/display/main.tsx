import { createRoot } from "react-dom/client";
import "../../styles.css";
// Every page carries the data layer: loading it opens the database for this window.
import "../../data";

function ViewerPlaceholder() {
  return (
    <div className="w-screen h-screen bg-neutral-900 text-white flex flex-col items-center justify-center">
      <h1 className="text-5xl font-bold">Plexadrome Viewer</h1>
      <p className="text-gray-400">Ready for display mode</p>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<ViewerPlaceholder />);
