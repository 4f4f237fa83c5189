import { describe, expect, it } from "vitest";
import type { Game, Roster } from "../../../../web/data";
import { playerParticipation } from "../../../../web/features/players/participation";
import { rosterWith } from "../../support/records";

const roster = (snowflake: string, allow: string[] | null, deny: string[] | null): Roster =>
  rosterWith({ id: Number(snowflake.replace(/\D/g, "")) || 1, snowflake, name: `R-${snowflake}`, allow, deny });
const game = (name: string, rosterSnowflake: string | null): Game => ({
  id: 1,
  snowflake: `g-${name}`,
  name,
  description: "",
  data: {},
  roster: rosterSnowflake,
  created_at: null,
  updated_at: null,
});

const names = <T extends { name: string }>(list: { note: string; game?: T; roster?: T }[]) => list.map((e) => `${(e.game ?? e.roster)!.name} ${e.note}`.trim());

describe("player participation", () => {
  const rosters = [
    roster("r1", ["p"], ["p"]), // allowed and denied at once
    roster("r2", [], null), // open
    roster("r3", ["q"], []), // allow list without p
    roster("r4", null, ["p"]), // denied only
  ];
  const games = [game("Open", null), game("Both", "r1"), game("Free", "r2"), game("Others", "r3"), game("Denied", "r4"), game("Orphan", "deleted-roster")];

  it("puts each game and roster in its sections with its notes", () => {
    const p = playerParticipation("p", games, rosters);
    expect(names(p.includedGames)).toEqual(["Open (open to all)", "Free (via roster)", "Orphan (via roster)"]);
    expect(names(p.bannedGames)).toEqual(["Both (restricted)", "Others (restricted)", "Denied (restricted)"]);
    expect(names(p.includedRosters)).toEqual(["R-r1 (explicitly allowed)", "R-r2 (default access)"]);
    expect(names(p.bannedRosters)).toEqual(["R-r1 (explicitly denied)", "R-r3 (not in allow list)", "R-r4 (explicitly denied)"]);
  });

  it("shows both roster notes when the player is denied and missing from a non-empty allow list", () => {
    const p = playerParticipation("p", [], [roster("r5", ["q"], ["p"])]);
    expect(names(p.bannedRosters)).toEqual(["R-r5 (explicitly denied) (not in allow list)"]);
  });

  it("lets every player who is not denied in once the last participant is removed", () => {
    const p = playerParticipation("z", [game("G", "r6")], [roster("r6", [], ["p"])]);
    expect(names(p.includedGames)).toEqual(["G (via roster)"]);
    expect(names(p.includedRosters)).toEqual(["R-r6 (default access)"]);
    expect(p.bannedGames).toEqual([]);
  });

  it("keeps a player without a snowflake out of everything with a loaded roster", () => {
    const p = playerParticipation("", games, rosters);
    expect(names(p.includedGames)).toEqual(["Open (open to all)", "Orphan (via roster)"]);
    expect(p.bannedGames).toEqual([]);
    expect(p.includedRosters).toEqual([]);
    expect(p.bannedRosters).toEqual([]);
  });
});
