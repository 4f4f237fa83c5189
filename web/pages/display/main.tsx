import { createRoot } from "react-dom/client";
import "../../styles.css";
// Every page carries the data layer: loading it opens the database for this window.
import "../../data";
import { ViewerApp } from "./ViewerApp";

createRoot(document.getElementById("root")!).render(<ViewerApp />);
