export interface WindowCheckDeps {
  getLabel: () => string;
  pathname: string;
  /** The address's query ("?game=42"), carried to the display route. */
  search?: string;
  /** Loads another address in place of the page. */
  navigate: (address: string) => void;
}

/** Display windows that land on the controller page are sent to the display route. */
export function checkWindowType({ getLabel, pathname, search = "", navigate }: WindowCheckDeps): void {
  try {
    const label = getLabel();
    console.log("App mounted - Window label:", label, "Current pathname:", pathname);
    if (label.startsWith("display-")) {
      if (pathname !== "/display") {
        console.log("Redirecting to /display for display window");
        navigate(`/display${search}`);
      } else {
        console.log("Already on display route for display window");
      }
    } else {
      console.log("Main window - showing main content");
    }
  } catch (err) {
    console.error("Error checking window type:", err);
  }
}
