import { createRoot } from "react-dom/client";
import "../styles.css";

function Placeholder() {
  return <div className="min-h-screen bg-slate-800 text-white flex items-center justify-center text-3xl">Plexadrome</div>;
}

createRoot(document.getElementById("root")!).render(<Placeholder />);
