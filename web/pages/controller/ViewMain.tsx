import { useExperienceStore, type Game } from "../../data";
import { Header } from "../../features/navigation/Header";
import { ModalHost } from "../../features/navigation/ModalHost";
import { NavBar } from "../../features/navigation/NavBar";
import { ThemeLoader, ViewGame } from "./slots";
import { ViewGames } from "../../features/games/ViewGames";
import { ViewPlayer } from "../../features/players/ViewPlayer";
import { ViewPlayers } from "../../features/players/ViewPlayers";
import { ViewRoster } from "../../features/rosters/ViewRoster";
import { ViewRosters } from "../../features/rosters/ViewRosters";

function MainContent({ view }: { view: string }) {
  switch (view) {
    case "players":
      return <ViewPlayers />;
    case "rosters":
      return <ViewRosters />;
    case "player":
      return <ViewPlayer />;
    case "roster":
      return <ViewRoster />;
    case "game":
      return <ViewGame />;
    default:
      return <ViewGames />;
  }
}

export function ViewMain() {
  const view = useExperienceStore((s) => s.experience.view);
  const modal = useExperienceStore((s) => s.experience.modal);
  const selectedGame = useExperienceStore((s) => (s.experience.selected as { game?: Game }).game);

  return (
    <div className="flex min-h-screen flex-col bg-slate-800 text-slate-100">
      <ThemeLoader game={selectedGame?.snowflake} />
      <Header />
      <div className="flex flex-1">
        <NavBar view={view} />
        <main
          className="flex items-center justify-center overflow-hidden"
          style={{ width: "calc(100vw - 80px)", height: "calc(100vh - 80px)" }}
        >
          <MainContent view={view} />
        </main>
      </div>
      <ModalHost selectedModal={modal} isOpen={modal !== "none"} />
    </div>
  );
}
