import { useEffect, useLayoutEffect, useRef, useState } from "react";

// A keyboard-wedge reader types a tag's code as a burst of keystrokes, a few milliseconds
// apart, then Enter. People cannot type that fast, so the timing alone tells a scan from typing.

/** Quiet time before a burst's first key: it marks the start of a scan. */
export const WEDGE_IDLE_MS = 300;
/** Narrowest gap between two keys of one burst; anything faster is key repeat or noise. */
export const WEDGE_MIN_GAP_MS = 3;
/** Widest gap between two keys of one burst. */
export const WEDGE_MAX_GAP_MS = 30;
/** Characters in one code, an optional 0x or 0X prefix included. */
export const WEDGE_CODE_LENGTH = 8;

const CODE_PATTERN = /^(0x|0X)?[a-fA-F0-9]+$/;

export interface WedgeState {
  /** Characters of the burst being collected. */
  buffer: string;
  /** The last code read, or "" for none. */
  code: string;
  /** When the previous key came, in milliseconds on the caller's clock. */
  lastKeyAt: number;
  /**
   * The current burst can no longer be a code (a wrong gap, a named key, a ninth character,
   * keys while unarmed, or its code was already released); nothing is collected until the
   * next idle gap opens a fresh burst.
   */
  broken: boolean;
}

export function initialWedgeState(now: number): WedgeState {
  return { buffer: "", code: "", lastKeyAt: now, broken: true };
}

/**
 * Advances the reader by one key-down (`key` is the event's key text, such as "a" or "Enter").
 * Pure, so it can be driven by a fake clock.
 */
export function wedgeKey(state: WedgeState, key: string, now: number, armed: boolean): WedgeState {
  const gap = now - state.lastKeyAt;
  const idle = gap >= WEDGE_IDLE_MS;
  const inBurst = !idle && gap >= WEDGE_MIN_GAP_MS && gap <= WEDGE_MAX_GAP_MS;
  let code = idle ? "" : state.code;

  if (!armed) {
    // Nothing is collected, and a burst that began unarmed is never taken up halfway.
    return { buffer: "", code, lastKeyAt: now, broken: true };
  }

  let buffer = state.buffer;
  let broken = state.broken;

  // The key after exactly eight collected characters closes the scan: normally the reader's
  // Enter, or any key that is not one more character of the same burst (that would make the
  // burst too long).
  if (!broken && buffer.length === WEDGE_CODE_LENGTH && !(inBurst && key.length === 1)) {
    if (CODE_PATTERN.test(buffer)) code = buffer;
    buffer = "";
    broken = true;
  } else if (inBurst) {
    code = "";
  }

  if (idle) {
    // A fresh burst starts with this key, so a stray key typed earlier never joins a scan.
    buffer = "";
    broken = false;
  } else if (!inBurst) {
    buffer = "";
    broken = true;
  }

  if (!broken) {
    if (key.length === 1 && buffer.length < WEDGE_CODE_LENGTH) {
      buffer += key;
    } else {
      // A named key (Shift, Tab, an early Enter) or a ninth character: not a code.
      buffer = "";
      broken = true;
    }
  }

  return { buffer, code, lastKeyAt: now, broken };
}

/**
 * When the key was pressed: the event's own time stamp, on the page clock. A busy page handles
 * queued keys late and back to back; timing them at handling would squeeze a scan's gaps below
 * the reader's window, or stretch them past it.
 */
function keyTime(event: KeyboardEvent): number {
  return Number.isFinite(event.timeStamp) && event.timeStamp > 0 ? event.timeStamp : performance.now();
}

/**
 * Reads the keyboard-wedge reader from every key-down of the window while `armed`.
 * Answers the code just read, or "". Each code is handed out once: disarming consumes it, so
 * arming again does not bring the last code back.
 */
export function useKeyboardWedge(armed: boolean = false): string {
  const [code, setCode] = useState("");
  const stateRef = useRef<WedgeState | null>(null);
  const armedRef = useRef(armed);

  useLayoutEffect(() => {
    armedRef.current = armed;
    if (!armed) {
      if (stateRef.current && stateRef.current.code !== "") {
        stateRef.current = { ...stateRef.current, code: "" };
      }
      // eslint-disable-next-line react-hooks/set-state-in-effect -- disarming drops the code already handed out
      setCode("");
    }
  }, [armed]);

  useEffect(() => {
    stateRef.current = initialWedgeState(performance.now());
    // Capture phase on the window: every key is seen, even one that a control stops from
    // bubbling, and the event itself is left alone for the focused field.
    const onKeyDown = (event: KeyboardEvent) => {
      const previous = stateRef.current ?? initialWedgeState(performance.now());
      const next = wedgeKey(previous, typeof event.key === "string" ? event.key : "", keyTime(event), armedRef.current);
      stateRef.current = next;
      if (next.code !== previous.code) setCode(next.code);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);

  return code;
}
