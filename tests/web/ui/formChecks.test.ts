import { describe, expect, it } from "vitest";
import { z } from "zod";
import { deleteSchema, errorMapFromFailure, errorMapFromIssues } from "../../../web/ui/formChecks";
import { shown } from "../support/formChecks";

describe("delete schema", () => {
  it.each<[string, string | undefined, string, Record<string, string> | null]>([
    ["exact name", "Quiz Night", "Quiz Night", null],
    ["other case", "Quiz Night", "quiz night", { name: 'Invalid literal value, expected "Quiz Night"' }],
    ["trailing blank", "Quiz Night", "Quiz Night ", { name: 'Invalid literal value, expected "Quiz Night"' }],
    ["name with quotes is written as JSON", 'Say "hi"\\', "x", { name: 'Invalid literal value, expected "Say \\"hi\\"\\\\"' }],
    ["no record: the anyway text", undefined, "DELETE ME ANYWAY", null],
    ["no record: anything else", undefined, "", { name: 'Invalid literal value, expected "DELETE ME ANYWAY"' }],
  ])("%s", (_n, expected, typed, result) => {
    expect(shown(deleteSchema(expected), { name: typed }, ["name"])).toEqual(result);
  });
});

describe("error maps", () => {
  it("files each check under its path's first element, a later one replacing an earlier", () => {
    const issues = [
      { code: "custom", path: ["name"], message: "first" },
      { code: "custom", path: ["description"], message: "desc" },
      { code: "custom", path: ["name", 0], message: "second" },
    ] as const;
    expect(errorMapFromIssues(issues as never, ["name", "description"])).toEqual({ name: "second", description: "desc" });
  });

  it("reports the last hidden failure under the name when the name has none", () => {
    const issues = [
      { code: "custom", path: ["data", "a"], message: "one" },
      { code: "custom", path: ["allow"], message: "two" },
      { code: "custom", path: [], message: "whole record" },
    ];
    expect(errorMapFromIssues(issues as never, ["name"])).toEqual({ name: "whole record" });
    expect(errorMapFromIssues(issues.slice(0, 2) as never, ["name"])).toEqual({ name: "Allow is not valid (two)." });
    expect(errorMapFromIssues(issues.slice(0, 2) as never, ["name"], (i) => `worded ${i.path.join("/")}`)).toEqual({ name: "worded allow" });
  });

  // Without a kind's own wording, a hidden check still reads as a sentence: the field in words and
  // what is wrong.
  it.each<[string, unknown, unknown, string]>([
    ["missing", z.object({ optIn: z.array(z.string()) }), {}, "Opt in is missing."],
    ["wrong type", z.object({ opt_out: z.array(z.string()) }), { opt_out: "x" }, "Opt out cannot be read."],
    ["an entry", z.object({ allow: z.array(z.string()) }), { allow: ["a", 1] }, "Entry 2 of allow must be text."],
    ["an entry of an entry", z.object({ grid: z.array(z.array(z.number())) }), { grid: [[1], [2, "x"]] }, "Entry 2 of entry 2 of grid must be a number."],
    ["a choice", z.object({ side: z.enum(["left", "right"]) }), { side: "up" }, 'Side must be left or right, not "up".'],
    ["three choices, missing", z.object({ side: z.enum(["a", "b", "c"]) }), {}, "Side is missing (a, b or c)."],
    ["a literal", z.object({ kind: z.literal("x") }), { kind: "y" }, 'Kind must be "x".'],
    ["a union", z.object({ unit: z.union([z.number(), z.string()]) }), { unit: true }, "Unit must be a number or text."],
    ["a whole number", z.object({ n: z.bigint() }), { n: 1 }, "N must be a whole number."],
    [
      "any other check keeps its message",
      z.object({ tag: z.string().min(2) }),
      { tag: "x" },
      "Tag is not valid (String must contain at least 2 character(s)).",
    ],
  ])("plain wording: %s", (_n, schema, value, expected) => {
    expect(shown(schema as never, value, ["name"])).toEqual({ name: expected });
  });

  it.each<[string, unknown, Record<string, string>]>([
    ["an Error's message", new Error("Failed to create game - boom"), { name: "Failed to create game - boom" }],
    ["a plain text", "boom", { name: "boom" }],
    ["an Error without a message", new Error(""), { name: "Failed to process game" }],
    ["nothing", undefined, { name: "Failed to process game" }],
    ["an object with a message", { message: "m" }, { name: "m" }],
  ])("a failure other than a check: %s", (_n, failure, expected) => {
    expect(errorMapFromFailure(failure, "Failed to process game")).toEqual(expected);
  });
});
