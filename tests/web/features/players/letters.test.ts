import { describe, expect, it } from "vitest";
import { withLetterSeparators } from "../../../../web/features/players/letters";
import { player } from "../../support/records";

describe("letter separators", () => {
  const letters = (names: string[]) => withLetterSeparators(names.map((n, i) => player(i + 1, n, String(i + 1)))).map((p) => p.data.newLetter);

  it("starts the letters again for the lower-case run after Z", () => {
    expect(letters(["Abbey", "Adam", "Zed", "alice", "anna"])).toEqual(["A", null, "Z", "A", null]);
  });

  it("treats a first empty name like no letter and a non-BMP first character whole", () => {
    expect(letters(["", "\u{1F600}x", "\u{1F600}y", "b"])).toEqual([null, "\u{1F600}", null, "B"]);
  });

  it("keeps the player's other data and leaves the store record untouched", () => {
    const stored = player(1, "Zed", "9", { bio: "hi" });
    const [shown] = withLetterSeparators([stored]);
    expect(shown.data).toEqual({ bio: "hi", newLetter: "Z" });
    expect(stored.data).toEqual({ bio: "hi" });
    expect(withLetterSeparators([player(2, "Q", "8", null)])[0].data).toEqual({ newLetter: "Q" });
  });
});
