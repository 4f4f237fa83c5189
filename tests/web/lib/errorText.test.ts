import { describe, expect, it } from "vitest";
import { errorText } from "../../../web/lib/errorText";

describe("errorText", () => {
  // One row per kind of failure: its text read plainly, with a fallback, and as the stores read it.
  it.each<[string, unknown, string, string, string]>([
    ["an Error", new Error("Failed to create game - boom"), "Failed to create game - boom", "Failed to create game - boom", "Failed to create game - boom"],
    ["a subclass of Error", new TypeError("x is undefined"), "x is undefined", "x is undefined", "x is undefined"],
    ["an Error without a message", new Error(""), "", "fallback", "fallback"],
    ["the host's plain text", 'Image file not found: "a.png"', 'Image file not found: "a.png"', 'Image file not found: "a.png"', "fallback"],
    ["an empty text", "", "", "fallback", "fallback"],
    ["an error-like object", { message: "m", code: 5 }, "m", "m", "fallback"],
    ["an object whose message is not a text", { message: 5 }, "[object Object]", "fallback", "fallback"],
    ["nothing", undefined, "undefined", "fallback", "fallback"],
    ["null", null, "null", "fallback", "fallback"],
    ["a number", 42, "42", "fallback", "fallback"],
  ])("%s", (_n, failure, plain, withFallback, storeRead) => {
    expect(errorText(failure)).toBe(plain);
    expect(errorText(failure, "fallback")).toBe(withFallback);
    expect(errorText(failure, "fallback", { errorsOnly: true })).toBe(storeRead);
  });
});

describe("errorText with a fallback", () => {
  // The stores rely on this: an action that never rejects must not fail while reading its failure.
  it("never writes the failure out, so a failure that cannot be written out still reads", () => {
    const bare = Object.create(null) as object;
    // eslint-disable-next-line @typescript-eslint/no-base-to-string -- the point: it cannot be written out
    expect(() => String(bare)).toThrow(TypeError);
    expect(errorText(bare, "Failed to fetch games", { errorsOnly: true })).toBe("Failed to fetch games");
    expect(errorText(bare, "Failed to process game")).toBe("Failed to process game");
  });
});
