import { useExperienceStore, useGameStore, type Game } from "../../data";
import { DisplaySlide } from "./DisplaySlide";
import { DisplayTable } from "./DisplayTable";
import { displayAt } from "./ranking";

/**
 * The controller's full-screen dialog "displayTable": the selected game's display at the
 * navigation store's selected index, as its display window shows it. A slide shows as the
 * slide; anything else as the high-score table, reloaded every 60 s.
 */
export function DisplayDialog() {
  const game = useExperienceStore((s) => (s.experience.selected as { game?: Game }).game?.snowflake);
  const index = useExperienceStore((s) => s.experience.subSelected);
  const category = useGameStore((s) => {
    const record = s.games.find((g) => g.snowflake === game);
    return displayAt(record?.data?.displays, index ?? 0)?.category;
  });
  if (category === "slide") {
    return (
      <div className="h-screen w-screen bg-black">
        <DisplaySlide game={game} displayIndex={index ?? 0} isFullScreen />
      </div>
    );
  }
  return <DisplayTable game={game} isFullScreen fetchIntervalSeconds={60} />;
}
