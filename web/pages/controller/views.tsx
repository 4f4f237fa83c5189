import type { ReactNode } from "react";
import type { ExpView } from "../../data";
import { ViewGames } from "../../features/games/ViewGames";
import { ViewPlayer } from "../../features/players/ViewPlayer";
import { ViewPlayers } from "../../features/players/ViewPlayers";
import { ViewRoster } from "../../features/rosters/ViewRoster";
import { ViewRosters } from "../../features/rosters/ViewRosters";
import { ViewGame } from "./ViewGame";

/** The main area's content by the navigation store's view. */
export const mainViews: Record<ExpView, () => ReactNode> = {
  home: () => <ViewGames />,
  players: () => <ViewPlayers />,
  rosters: () => <ViewRosters />,
  player: () => <ViewPlayer />,
  roster: () => <ViewRoster />,
  game: () => <ViewGame />,
};
