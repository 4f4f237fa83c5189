import { describe, expect, it } from "vitest";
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
    expect(errorMapFromIssues(issues.slice(0, 2) as never, ["name"])).toEqual({ name: "allow: two" });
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
