import { useLayoutEffect, useRef } from "react";
import { useExperienceStore, type Game } from "../../data";
import { Header } from "../../features/navigation/Header";
import { ModalHost } from "../../features/navigation/ModalHost";
import { NavBar } from "../../features/navigation/NavBar";
import { entryOf } from "../../lib/registry";
import { getSelectedRecord } from "../../ui/records";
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
  const selectedId = useExperienceStore((s) => getSelectedRecord<{ snowflake?: string }>(s.experience.selected)?.snowflake);

  // A card, chip or back button that opens another view goes with the view it was in; the focus
  // then waits on the main area (Tab goes on from there) rather than dropping to the page.
  const place = `${view} ${selectedId ?? ""}`;
  const lastPlace = useRef(place);
  useLayoutEffect(() => {
    if (lastPlace.current === place) return;
    lastPlace.current = place;
    const active = document.activeElement;
    if (active === null || active === document.body) mainArea.current?.focus();
  }, [place]);

  return (
    <div className="flex min-h-screen flex-col bg-slate-800 text-slate-100">
      <ThemeLoader game={selectedGame?.snowflake} />
      <Header />
      <div className="flex flex-1">
        <NavBar view={view} />
        {/* Focusable by script only: it takes the focus when the control that had it is gone. */}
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
