import { useCallback, useRef, type KeyboardEvent } from "react";
import { initialWedgeState, WEDGE_IDLE_MS, wedgeKey, type WedgeState } from "../../ui/useKeyboardWedge";

/**
 * Tells a reader's scan from typing in the value fields. A tag scanned while a value field has
 * the focus types its code there and ends with Enter; that Enter must not save the code as a
 * score (a tag of decimal digits would pass as one). Feed it every key-down of the fields.
 */
export function useScanGuard(): (event: KeyboardEvent) => boolean {
  const state = useRef<WedgeState | null>(null);
  return useCallback((event: KeyboardEvent) => {
    const at = event.nativeEvent.timeStamp > 0 ? event.nativeEvent.timeStamp : performance.now();
    // The first key counts as after a quiet spell: a scan may be the first thing typed here.
    const previous = state.current ?? initialWedgeState(at - WEDGE_IDLE_MS);
    const next = wedgeKey(previous, event.key, at, true);
    state.current = next;
    return next.code !== "" && next.code !== previous.code;
  }, []);
}
