import { act, cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useKeyboardWedge } from "../../../web/ui/useKeyboardWedge";
import { keyDownAt } from "../support/keys";

let clock = 0;
beforeEach(() => {
  clock = 10_000;
  vi.spyOn(performance, "now").mockImplementation(() => clock);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const shownCode = () => screen.getByTestId("code").textContent;

function Reader({ initiallyArmed = true }: { initiallyArmed?: boolean }) {
  const [armed, setArmed] = useState(initiallyArmed);
  const code = useKeyboardWedge(armed);
  return (
    <div>
      <output data-testid="code">{code}</output>
      <button onClick={() => setArmed((a) => !a)}>{armed ? "disarm" : "arm"}</button>
      <input aria-label="field" />
    </div>
  );
}

/** Real key-down events on the focused element, `gap` ms apart, after an idle lead. */
function typeBurst(text: string, target: Element = document.body, gap = 10) {
  const events: KeyboardEvent[] = [];
  [...text, "Enter"].forEach((key, i) => {
    clock += i === 0 ? 1000 : gap;
    const event = keyDownAt(key, clock);
    events.push(event);
    act(() => {
      target.dispatchEvent(event);
    });
  });
  return events;
}

describe("useKeyboardWedge", () => {
  it("reads a code from window key events without stopping them", () => {
    render(<Reader />);
    const field = screen.getByLabelText("field");
    const seen: string[] = [];
    field.addEventListener("keydown", (e) => seen.push(e.key));
    const events = typeBurst("0xC0FFEE", field);
    expect(shownCode()).toBe("0xC0FFEE");
    expect(seen).toEqual([..."0xC0FFEE", "Enter"]);
    expect(events.some((e) => e.defaultPrevented)).toBe(false);
  });

  it("sees keys that a control stops from bubbling", () => {
    render(<Reader />);
    const field = screen.getByLabelText("field");
    field.addEventListener("keydown", (e) => e.stopPropagation());
    typeBurst("12345678", field);
    expect(shownCode()).toBe("12345678");
  });

  it("reads nothing while unarmed, and is armed by its argument", () => {
    render(<Reader initiallyArmed={false} />);
    typeBurst("12345678");
    expect(shownCode()).toBe("");
    act(() => screen.getByText("arm").click());
    typeBurst("12345678");
    expect(shownCode()).toBe("12345678");
  });

  it("hands out each code once: arming again does not bring it back", () => {
    render(<Reader />);
    typeBurst("abcdef01");
    expect(shownCode()).toBe("abcdef01");
    act(() => screen.getByText("disarm").click());
    expect(shownCode()).toBe("");
    act(() => screen.getByText("arm").click());
    expect(shownCode()).toBe("");
    typeBurst("abcdef01");
    expect(shownCode()).toBe("abcdef01");
  });

  it("times keys by when they were pressed, not when a busy page got round to them", () => {
    render(<Reader />);
    // Stamped 10 ms apart, handled back to back: a reader's scan all the same.
    const pressedAt = clock + 1000;
    [..."0xbeef12", "Enter"].forEach((key, i) => {
      clock = pressedAt + 500 + i * 0.2;
      act(() => {
        document.body.dispatchEvent(keyDownAt(key, pressedAt + i * 10));
      });
    });
    expect(shownCode()).toBe("0xbeef12");
    // Handled 10 ms apart but pressed together (held keys flushed at once): not a scan.
    const burst = clock + 1000;
    [..."12345678", "Enter"].forEach((key, i) => {
      clock = burst + i * 10;
      act(() => {
        document.body.dispatchEvent(keyDownAt(key, burst + i * 0.5));
      });
    });
    expect(shownCode()).toBe("");
  });

  it("stops listening when its user goes away", () => {
    const remove = vi.spyOn(window, "removeEventListener");
    const { unmount } = render(<Reader />);
    unmount();
    expect(remove).toHaveBeenCalledWith("keydown", expect.any(Function), true);
  });
});
