// Shared starting values. They are frozen all the way down: a consumer that changes one
// without copying it first fails at once instead of corrupting every later form.

import { generateSnowflake } from "./snowflake";
import type { ExperienceState, Game, GameData, GameDisplay, GameUnit, Player, Roster } from "./types";

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value as object)) deepFreeze(member);
  }
  return value;
}

/** A deep, mutable copy of a default (or any JSON-shaped value). */
export function copyOf<T>(value: T): T {
  return structuredClone(value);
}

export const defaultExperience: Readonly<ExperienceState> = deepFreeze({
  view: "home",
  subView: "main",
  modal: "none",
  selected: {},
  subSelected: null,
});

export const defaultDisplay: Readonly<GameDisplay> = deepFreeze({
  title: "High Scores",
  rows: 5,
  category: "table",
  filteredUnits: [],
});

// Made once per page, so every game created during one page's life starts with this unit id.
export const defaultUnit: Readonly<GameUnit> = deepFreeze({
  name: "points",
  type: "score",
  id: Number(generateSnowflake()),
});

export const defaultGameData: Readonly<GameData> = deepFreeze({
  theme: "default",
  mechanics: { units: [defaultUnit as GameUnit] },
  displays: [defaultDisplay as GameDisplay],
});

/** The state of an empty create form: a record without the database's timestamps. */
export type Blank<T> = Readonly<Omit<T, "created_at" | "updated_at">>;

export const blankGame: Blank<Game> = deepFreeze({
  id: -1,
  snowflake: "BAD_ID",
  name: "",
  description: "",
  roster: null,
  data: defaultGameData,
});

export const blankPlayer: Blank<Player> = deepFreeze({
  id: -1,
  snowflake: "BAD_ID",
  name: "",
  data: {},
});

export const blankRoster: Blank<Roster> = deepFreeze({
  id: -1,
  snowflake: "BAD_ID",
  name: "",
  description: "",
  allow: [],
  deny: [],
  opt_in: [],
  opt_out: [],
});
