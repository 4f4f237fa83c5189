// Games for the design tab tests: seeded into the test database and selected as the game view does.
import { screen, waitFor, within } from "@testing-library/react";
import type { UserEvent } from "@testing-library/user-event";
import { expect } from "vitest";
import { useGameStore } from "../../../../web/data";
import { harness, row, select } from "../../support/storeHarness";

export function seedGame(data: unknown, { name = "Quiz Night", description = "fun", snowflake = "11" } = {}) {
  harness.bridge.sqlite
    .prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, ?, ?, null)")
    .run(snowflake, name, description, typeof data === "string" ? data : JSON.stringify(data));
}

export async function selectGame(data: unknown, options?: Parameters<typeof seedGame>[1]) {
  seedGame(data, options);
  return select("game");
}

export const storedData = () => row("games", 1)?.data as Record<string, any>;

/** Presses Edit and waits for the save to settle (the store idle again). */
export async function save(user: UserEvent) {
  await user.click(await screen.findByRole("button", { name: "Edit" }));
  await waitFor(() => expect(useGameStore.getState().loading).toBe(false));
}

/** Picks `option` in the select that shows `current` now. */
export async function choose(user: UserEvent, current: string, option: string, scope: HTMLElement = document.body) {
  const trigger = within(scope)
    .getAllByRole("combobox")
    .find((c) => c.textContent === current);
  if (!trigger) throw new Error(`no select showing ${current}`);
  await user.click(trigger);
  await user.click(await screen.findByRole("option", { name: option }));
}

export const updates = () => harness.bridge.statements.filter((s) => /^update "games"/.test(s.query));
