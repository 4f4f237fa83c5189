import * as Dialog from "@radix-ui/react-dialog";
import * as Menubar from "@radix-ui/react-menubar";
import { AppWindow, Eye, Maximize, Menu, Pencil, Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useGameStore, type GameDisplay } from "../../data";
import { errorText } from "../../lib/errorText";
import { ErrorBoundary } from "../../ui/ErrorBoundary";
import { menuItem, menuPanel } from "../../ui/menuStyles";
import { editDisplay, openDisplayWindow, previewDisplay, showDisplayFullScreen } from "./cardActions";
import { deletableDisplay, deleteDisplay } from "./displayList";
import { DisplaySlide } from "./DisplaySlide";
import { DisplayTable } from "./DisplayTable";
import { DEFAULT_TITLE } from "./ranking";
import { ThemeLoader } from "./ThemeLoader";

export interface DisplayCardProps {
  /** The game's snowflake. */
  game?: string;
  /** Card height in pixels; the card is 1.5 times as wide. */
  height?: number;
  displayIndex?: number;
}

const overlay = "absolute z-20 opacity-50 transition-opacity duration-200 hover:opacity-100 focus-within:opacity-100";
const squareButton =
  "inline-flex h-9 w-9 items-center justify-center rounded-md bg-slate-900/90 text-slate-100 shadow ring-1 ring-slate-500 " +
  "transition hover:bg-sky-700 hover:ring-sky-400 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400";

function CardButton({ label, onPress, children }: { label: string; onPress: () => void; children: ReactNode }) {
  return (
    <button type="button" aria-label={label} title={label} onClick={onPress} className={squareButton}>
      {children}
    </button>
  );
}

/** Asks before a display goes: its slide or table would be lost, and open windows' indexes shift. */
function ConfirmDelete({ display, onConfirm, onCancel }: { display: GameDisplay | null; onConfirm: () => void; onCancel: () => void }) {
  const title = display?.title || DEFAULT_TITLE;
  return (
    <Dialog.Root open={display !== null} onOpenChange={(open) => !open && onCancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="plx-fade fixed inset-0 z-[300] bg-black/50" />
        <Dialog.Content
          data-confirm="delete-display"
          aria-describedby={undefined}
          className="plx-pop fixed left-1/2 top-1/2 z-[310] w-[26rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 rounded-2xl bg-slate-700 p-6 text-slate-100 shadow-2xl ring-1 ring-slate-600 outline-none"
        >
          <Dialog.Title className="text-xl font-bold">Delete Display</Dialog.Title>
          <p className="mt-3 text-slate-200">
            Delete the display <span className="font-semibold break-all text-white">{title}</span>? Its settings are lost, and the displays after it move up one
            place.
          </p>
          <div className="mt-6 flex justify-end gap-3">
            <Dialog.Close className="inline-flex h-10 items-center rounded-full bg-slate-900 px-5 font-semibold ring-1 ring-slate-600 transition hover:bg-slate-800">
              Cancel
            </Dialog.Close>
            <button
              type="button"
              onClick={onConfirm}
              className="inline-flex h-10 items-center gap-2 rounded-full bg-red-600 px-5 font-semibold text-white ring-1 ring-red-400 transition hover:bg-red-500"
            >
              <Trash2 size={16} aria-hidden="true" />
              Delete
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A live preview of one display of a game, with the ways to use it. */
export function DisplayCard({ game, height = 300, displayIndex = 0 }: DisplayCardProps) {
  const snowflake = game ?? "";
  const category = useGameStore((s) => s.games.find((g) => g.snowflake === snowflake)?.data?.displays?.[displayIndex]?.category ?? "table");
  const [confirming, setConfirming] = useState<GameDisplay | null>(null);
  const first = displayIndex === 0;

  const askDelete = () => setConfirming(deletableDisplay(snowflake, displayIndex));
  const confirmDelete = () => {
    const target = confirming;
    setConfirming(null);
    if (target) void deleteDisplay(snowflake, displayIndex, target);
  };

  return (
    <div
      data-display-frame="true"
      data-display-index={displayIndex}
      className="relative rounded-xl bg-black shadow-lg shadow-black/40 ring-1 ring-slate-700"
      style={{ height, width: height * 1.5 }}
    >
      {/* Clipped by a path rather than a rounded overflow: a rounded overflow clip around the
          preview's blurred (composited) layer makes every frame of the page, a caret blink
          included, cost a software renderer many times more. */}
      <div className={`display-table-${snowflake} flex h-full w-full items-center justify-center`} style={{ clipPath: "inset(0 round 0.75rem)" }}>
        <ThemeLoader game={snowflake} />
        {/* A preview that cannot be drawn says so in its card; the card's menu still edits or deletes the display. */}
        <ErrorBoundary
          fallback={(error) => <p className="px-4 text-center text-sm text-slate-300">This display cannot be drawn: {errorText(error, "unknown error")}</p>}
        >
          {category === "table" && <DisplayTable game={snowflake} displayIndex={displayIndex} fetchIntervalSeconds={60} />}
          {category === "slide" && <DisplaySlide game={snowflake} displayIndex={displayIndex} />}
        </ErrorBoundary>
      </div>

      <div className={`${overlay} right-2 top-2`}>
        <Menubar.Root className="flex">
          <Menubar.Menu>
            <Menubar.Trigger aria-label="Display menu" className={`${squareButton} data-[state=open]:ring-sky-400`}>
              <Menu size={18} aria-hidden="true" />
            </Menubar.Trigger>
            <Menubar.Portal>
              <Menubar.Content align="end" sideOffset={6} className={`${menuPanel} min-w-[140px]`}>
                <Menubar.Item className={menuItem} onSelect={() => editDisplay(snowflake, displayIndex)}>
                  <Pencil size={16} className="text-slate-300" aria-hidden="true" />
                  Edit
                </Menubar.Item>
                <Menubar.Item
                  disabled={first}
                  // Matched on the item's own state, so that these win over the shared item look
                  // (its pointer cursor and grey highlight).
                  className={`${menuItem} group data-[disabled]:cursor-not-allowed data-[disabled]:opacity-50 data-[highlighted]:not-data-[disabled]:bg-red-700 data-[highlighted]:not-data-[disabled]:text-white`}
                  onSelect={askDelete}
                >
                  <Trash2 size={16} className={first ? "text-slate-300" : "text-red-300 group-data-[highlighted]:text-white"} aria-hidden="true" />
                  Delete
                </Menubar.Item>
              </Menubar.Content>
            </Menubar.Portal>
          </Menubar.Menu>
        </Menubar.Root>
      </div>

      <div className={`${overlay} bottom-2 right-2 flex gap-1.5`}>
        <CardButton label="Full screen" onPress={() => void showDisplayFullScreen(displayIndex)}>
          <Maximize size={18} aria-hidden="true" />
        </CardButton>
        <CardButton label="New window" onPress={() => void openDisplayWindow(snowflake, displayIndex)}>
          <AppWindow size={18} aria-hidden="true" />
        </CardButton>
        <CardButton label="Preview" onPress={() => previewDisplay(displayIndex)}>
          <Eye size={18} aria-hidden="true" />
        </CardButton>
      </div>

      <ConfirmDelete display={confirming} onConfirm={confirmDelete} onCancel={() => setConfirming(null)} />
    </div>
  );
}
