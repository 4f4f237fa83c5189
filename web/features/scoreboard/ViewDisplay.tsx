import { useEffect, useState } from "react";
import { useExperienceStore, useGameStore, usePlayerStore } from "../../data";
import { DisplayTable } from "./DisplayTable";

function gameFromAddress(): string | undefined {
  const game = new URLSearchParams(window.location.search).get("game") || undefined;
  if (game) console.log("Game from URL parameter:", game);
  return game;
}

/** The controller's /display route: a game's table full-window, reloaded every 5 s. */
export function ViewDisplay() {
  const [addressGame] = useState(gameFromAddress);
  const experience = useExperienceStore((s) => s.experience);
  const selectedGame = "game" in experience.selected ? experience.selected.game : undefined;
  const game = addressGame ?? selectedGame?.snowflake;

  // A page opened straight on this route has loaded nothing yet: fetch what the table reads.
  useEffect(() => {
    if (useGameStore.getState().games.length === 0) void useGameStore.getState().fetchGames();
    if (usePlayerStore.getState().players.length === 0) void usePlayerStore.getState().fetchPlayers();
  }, []);

  console.log("ViewDisplay rendering with game:", game);
  console.log("ViewDisplay - experience:", experience);
  console.log("ViewDisplay - selected game:", selectedGame);
  console.log("ViewDisplay - game from URL:", addressGame);

  return (
    <div className="h-full w-full bg-black text-white">
      <div className="p-4">
        <h1 className="text-xl font-bold">Display Window</h1>
        <p>Game: {game ?? "No game selected"}</p>
        <p>Window loaded successfully!</p>
        {addressGame && <p>Game loaded from URL parameter: {addressGame}</p>}
      </div>
      <DisplayTable game={game} fetchIntervalSeconds={5} isFullScreen />
    </div>
  );
}
