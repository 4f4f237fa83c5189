import { useExperienceStore, type ExpSubView, type Game } from "../../data";
import { FormScoreEntry } from "../../features/score-entry/FormScoreEntry";
import { ViewGameLaunch } from "../../features/scoreboard/ViewGameLaunch";
import { entryOf } from "../../lib/registry";
import { IconButton } from "../../ui/IconButton";
import { gameDesignBodies } from "./gameDesign";

const tabs: readonly { label: string; subView: ExpSubView; icon: string }[] = [
  { label: "Launch", subView: "main", icon: "launch" },
  { label: "Styles", subView: "styles", icon: "styles" },
  { label: "Media", subView: "media", icon: "image" },
  { label: "Layout", subView: "layout", icon: "layout" },
  { label: "Mechanics", subView: "mechanics", icon: "mechanics" },
];

function TabBody({ subView, game }: { subView: string; game: Game | undefined }) {
  if (subView === "main") {
    if (!game) return null;
    return (
      <ViewGameLaunch gameData={game}>
        <FormScoreEntry gameData={game} />
      </ViewGameLaunch>
    );
  }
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
        <TabBody subView={subView} game={game} />
      </section>
    </div>
  );
}
