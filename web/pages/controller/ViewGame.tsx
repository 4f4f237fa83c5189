import { useMemo } from "react";
import { gameDataProblems, useExperienceStore, useGameStore, withReadableUnits, type ExpSubView, type Game } from "../../data";
import { StoredProblems } from "../../features/game-design/DesignFrame";
import { FormScoreEntry } from "../../features/score-entry/FormScoreEntry";
import { ViewGameLaunch } from "../../features/scoreboard/ViewGameLaunch";
import { entryOf } from "../../lib/registry";
import { ErrorBoundary } from "../../ui/ErrorBoundary";
import { IconButton } from "../../ui/IconButton";
import { gameDesignBodies } from "./gameDesign";

const tabs: readonly { label: string; subView: ExpSubView; icon: string }[] = [
  { label: "Launch", subView: "main", icon: "launch" },
  { label: "Styles", subView: "styles", icon: "styles" },
  { label: "Media", subView: "media", icon: "image" },
  { label: "Layout", subView: "layout", icon: "layout" },
  { label: "Mechanics", subView: "mechanics", icon: "mechanics" },
];

/** What the Launch tab tells of a stored design it cannot read, and where it is mended. */
const launchMends: Record<string, string> = {
  data: "The design tabs save a sound design in its place.",
  displays: "New Table or New Slide saves a sound list in their place, and a card's Edit a sound display.",
  units: "Score entry offers only the units it can read; the Mechanics tab saves sound ones in their place.",
  mechanics: "Score entry offers no unit; the Mechanics tab saves sound ones in their place.",
};

function launchNotices(game: Game): string[] {
  return gameDataProblems(game.data, { deep: false })
    .filter((p) => p.part in launchMends)
    .map((p) => `${p.message} ${launchMends[p.part]}`);
}

function LaunchTab({ game }: { game: Game }) {
  const current = useGameStore((s) => s.games.find((g) => g.snowflake === game.snowflake)) ?? game;
  const notices = useMemo(() => launchNotices(current), [current]);
  const scoreGame = useMemo(() => withReadableUnits(game), [game]);
  return (
    <ViewGameLaunch gameData={game}>
      <StoredProblems lines={notices} />
      {/* A failure of the form stays in the form: the strip above and the tabs go on working. */}
      <ErrorBoundary>
        <FormScoreEntry gameData={scoreGame} />
      </ErrorBoundary>
    </ViewGameLaunch>
  );
}

function TabBody({ subView, game }: { subView: string; game: Game | undefined }) {
  if (subView === "main") return game ? <LaunchTab game={game} /> : null;
  // Values without a body (none is known yet) show an empty one.
  const body = entryOf(gameDesignBodies, subView);
  return body ? body() : null;
}

function GameTabs({ subView }: { subView: string }) {
  const setExpSubView = useExperienceStore((s) => s.setExpSubView);
  return (
    <nav aria-label="Game tabs" className="flex min-w-20 flex-col items-center gap-4 border-r border-slate-700 bg-slate-900/50 pt-5">
      {tabs.map((tab) => {
        const selected = subView === tab.subView;
        return (
          // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions -- keys reach the button inside; this adds its caption's clicks
          <div
            key={tab.subView}
            data-tab={tab.subView}
            onClick={() => setExpSubView(tab.subView)}
            className={`flex cursor-pointer flex-col items-center gap-1 ${selected ? "text-sky-300" : "text-slate-300 hover:text-white"}`}
          >
            <IconButton uiIcon={tab.icon} size={30} isSelected={selected} label={tab.label} />
            <span className="text-xs font-semibold tracking-wide">{tab.label}</span>
          </div>
        );
      })}
    </nav>
  );
}

/** The game view: the tab column beside the chosen tab's body. */
export function ViewGame() {
  const game = useExperienceStore((s) => (s.experience.selected as { game?: Game }).game);
  const subView = useExperienceStore((s) => s.experience.subView);
  // Another game, or this one renamed, starts every tab afresh: a half-edited form is dropped.
  const identity = `${game?.id ?? ""}-${game?.name ?? ""}`;

  return (
    <div key={identity} data-game-view={identity} className="flex h-full w-full">
      <GameTabs subView={subView} />
      <section className="flex-1 overflow-hidden p-4" style={{ minHeight: "calc(100vh - 6rem)", minWidth: "calc(100vw - 14rem)" }}>
        {/* A tab that fails shows its failure in its own place; the tabs stay, and another tab starts afresh. */}
        <ErrorBoundary key={subView}>
          <TabBody subView={subView} game={game} />
        </ErrorBoundary>
      </section>
    </div>
  );
}
