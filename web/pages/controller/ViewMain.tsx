import { useRef } from "react";
import { useExperienceStore, type Game } from "../../data";
import { Header } from "../../features/navigation/Header";
import { ModalHost } from "../../features/navigation/ModalHost";
import { NavBar } from "../../features/navigation/NavBar";
import { entryOf } from "../../lib/registry";
import { controllerDialogs } from "./dialogs";
import { ThemeLoader } from "../../features/scoreboard/ThemeLoader";
import { mainViews } from "./views";

function MainContent({ view }: { view: string }) {
  // A view without an entry shows the games list, as "home" does.
  const show = entryOf(mainViews, view) ?? mainViews.home;
  return show();
}

export function ViewMain() {
  const view = useExperienceStore((s) => s.experience.view);
  const modal = useExperienceStore((s) => s.experience.modal);
  const selectedGame = useExperienceStore((s) => (s.experience.selected as { game?: Game }).game);
  const mainArea = useRef<HTMLElement>(null);

  return (
    <div className="flex min-h-screen flex-col bg-slate-800 text-slate-100">
      <ThemeLoader game={selectedGame?.snowflake} />
      <Header />
      <div className="flex flex-1">
        <NavBar view={view} />
        {/* Focusable by script only: it takes the focus after a dialog whose opener is gone. */}
        <main
          ref={mainArea}
          tabIndex={-1}
          className="flex items-center justify-center overflow-hidden outline-none"
          style={{ width: "calc(100vw - 80px)", height: "calc(100vh - 80px)" }}
        >
          <MainContent view={view} />
        </main>
      </div>
      <ModalHost selectedModal={modal} isOpen={modal !== "none"} dialogs={controllerDialogs} fallbackFocus={mainArea} />
    </div>
  );
}
