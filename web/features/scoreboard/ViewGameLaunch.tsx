import * as Menubar from "@radix-ui/react-menubar";
import { CirclePlus, Presentation, Table } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { gameDisplays, useGameStore, type Game } from "../../data";
import { menuItem, menuPanel } from "../../ui/menuStyles";
import { ScrollBox } from "../../ui/ScrollBox";
import { DisplayCard } from "./DisplayCard";
import { addDisplay } from "./displayList";
import { useCardsInView } from "./useCardsInView";

export interface ViewGameLaunchProps {
  /** The selected game as the navigation store holds it. */
  gameData: Game;
  /** What goes below the strip: the page puts the score entry form there. */
  children?: ReactNode;
}

/** Every card wrapper is this tall; the card inside is this less its padding. */
const WRAPPER_HEIGHT = "calc(50vh - 120px)";
const WRAPPER_PADDING_PX = 16;

/**
 * The card height: the wrappers' height less their padding, measured again whenever the strip
 * (as tall as its wrappers) resizes. A wrapper is looked up at each measure: only the cards near
 * the view are drawn, so the drawn wrappers change as the strip scrolls.
 */
function useCardHeight(strip: RefObject<HTMLDivElement | null>, count: number): number {
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => {
    const element = strip.current;
    if (!element || count === 0) return;
    const measure = () => {
      const wrapper = element.querySelector<HTMLElement>("[data-card-wrapper]");
      if (wrapper) setHeight(Math.max(0, wrapper.clientHeight - 2 * WRAPPER_PADDING_PX));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [strip, count]);
  return height;
}

/** The mouse wheel moves the strip sideways and never scrolls the page. */
function useSidewaysWheel(viewport: RefObject<HTMLDivElement | null>) {
  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      element.scrollLeft += event.deltaY;
    };
    // Not passive: a passive listener may not cancel the page's own scrolling.
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [viewport]);
}

/** The Launch tab: a strip of live previews of the game's displays, and below it what the page gives. */
export function ViewGameLaunch({ gameData, children }: ViewGameLaunchProps) {
  const stored = useGameStore((s) => s.games.find((g) => g.snowflake === gameData?.snowflake));
  const game = stored ?? gameData;
  const displays = gameDisplays(game?.data);
  const viewport = useRef<HTMLDivElement>(null);
  const strip = useRef<HTMLDivElement>(null);
  const cardHeight = useCardHeight(strip, displays.length);
  useSidewaysWheel(viewport);
  const slot = cardHeight * 1.5 + 2 * WRAPPER_PADDING_PX;
  // Only the cards near the view are drawn; the rest of the row is kept by two spacers.
  const { from, to } = useCardsInView(viewport, cardHeight > 0 ? slot : 0, displays.length);

  return (
    <div className="flex h-full w-full flex-col gap-3">
      <ScrollBox viewportRef={viewport} className="w-full shrink-0 rounded-xl bg-slate-900/40 ring-1 ring-slate-700/60">
        <div ref={strip} data-launch-strip="true" className="flex w-max flex-row items-start">
          {from > 0 && <div aria-hidden="true" className="shrink-0" style={{ width: from * slot }} />}
          {displays.slice(from, to).map((_, i) => (
            <div
              key={from + i}
              data-card-wrapper="true"
              className="overflow-y-hidden"
              style={{ height: WRAPPER_HEIGHT, minHeight: WRAPPER_HEIGHT, maxHeight: WRAPPER_HEIGHT, padding: WRAPPER_PADDING_PX }}
            >
              <DisplayCard height={cardHeight} game={game?.snowflake} displayIndex={from + i} />
            </div>
          ))}
          {to < displays.length && <div aria-hidden="true" className="shrink-0" style={{ width: (displays.length - to) * slot }} />}
          {/* Held at the strip's right edge while cards run past it, so that it never hides
              off-screen. Only the button takes the pointer: a card's corner buttons beneath the
              column stay usable. */}
          <div
            data-add-column="true"
            className="pointer-events-none sticky right-0 z-30 flex flex-col items-center justify-center self-stretch px-4"
            style={{ minHeight: WRAPPER_HEIGHT, paddingTop: 16, paddingBottom: 16 }}
          >
            <Menubar.Root className="flex">
              <Menubar.Menu>
                <Menubar.Trigger
                  aria-label="Add display"
                  title="Add display"
                  className="pointer-events-auto inline-flex h-16 w-16 items-center justify-center rounded-full bg-slate-900 shadow-lg shadow-black/60 text-slate-200 ring-1 ring-slate-600 outline-none transition hover:bg-slate-700 hover:text-white hover:ring-sky-400 data-[state=open]:ring-2 data-[state=open]:ring-sky-400"
                >
                  <CirclePlus size={36} strokeWidth={1.5} aria-hidden="true" />
                </Menubar.Trigger>
                <Menubar.Portal>
                  <Menubar.Content sideOffset={8} className={`${menuPanel} min-w-[160px]`}>
                    <Menubar.Item className={menuItem} onSelect={() => void addDisplay("table", game)}>
                      <Table size={16} className="text-slate-300" aria-hidden="true" />
                      New Table
                    </Menubar.Item>
                    <Menubar.Item className={menuItem} onSelect={() => void addDisplay("slide", game)}>
                      <Presentation size={16} className="text-slate-300" aria-hidden="true" />
                      New Slide
                    </Menubar.Item>
                  </Menubar.Content>
                </Menubar.Portal>
              </Menubar.Menu>
            </Menubar.Root>
          </div>
        </div>
      </ScrollBox>
      <ScrollBox className="w-full rounded-xl bg-slate-900/40 ring-1 ring-slate-700/60" style={{ height: "48vh", minHeight: "48vh", maxHeight: "48vh" }}>
        <div style={{ padding: "15px 20px" }}>{children}</div>
      </ScrollBox>
    </div>
  );
}
