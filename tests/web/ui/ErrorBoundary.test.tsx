import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "../../../web/ui/ErrorBoundary";
import { quietConsole } from "../support/console";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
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
