import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "../../../../web/pages/controller/App";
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
    expect(screen.queryByText("PLEXADROME • High Scores Made Easy!") !== null).toBe(main);
    expect(screen.queryByText("Display Window") !== null).toBe(!main);
  });
});
