/** A key-down event stamped as pressed at `at` on the page clock (jsdom stamps the wall clock). */
export function keyDownAt(key: string, at: number): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  Object.defineProperty(event, "timeStamp", { value: at });
  return event;
}
