import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "../../../../web/pages/controller/App";
import { ErrorBoundary } from "../../../../web/ui/ErrorBoundary";
import { installTestBridge, type TestBridge } from "../../support/sqlBridge";
import { quietConsole } from "../../support/console";
import { installDomShims } from "../../support/dom";

let bridge: TestBridge;
beforeAll(installDomShims);
beforeEach(() => {
  quietConsole();
});
afterEach(() => {
  cleanup();
  bridge?.uninstall();
  window.history.replaceState(null, "", "/");
  vi.restoreAllMocks();
});

describe("App", () => {
  it.each([
    ["/", true],
    ["/index.html?x=1", true],
    ["/display", false],
  ])("at %s shows the main layout: %s", (path, main) => {
    bridge = installTestBridge();
    window.history.replaceState(null, "", path);
    render(<App />);
    expect(screen.queryByRole("heading", { level: 1 }) !== null).toBe(main);
  });
});

describe("ErrorBoundary", () => {
  function Broken(): never {
    throw new Error("table exploded");
  }

  it("shows the failure under Error details and logs it", async () => {
    const spies = quietConsole();
    const user = userEvent.setup();
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent("Something went wrong");
    await user.click(screen.getByText("Error details"));
    expect(screen.getByText("Error: table exploded")).toBeInTheDocument();
    expect(spies.error).toHaveBeenCalledWith("Error caught by boundary:", expect.any(Error));
    expect(spies.error.mock.calls.some((c) => c[0] === "Error info:")).toBe(true);
  });
});
