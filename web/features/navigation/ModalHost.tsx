import * as Dialog from "@radix-ui/react-dialog";
import * as VisuallyHidden from "@radix-ui/react-visually-hidden";
import { Minimize, X } from "lucide-react";
import { useEffect, useId, useRef, useState, type ReactNode, type RefObject } from "react";
import { useExperienceStore, useGameStore, usePlayerStore, useRosterStore, type ExpModal, type Game } from "../../data";
import { entryOf } from "../../lib/registry";
import { currentWindow } from "../../shell/ipc";
import { DialogTitleId } from "../../ui/dialogTitle";
import { refetchAll } from "../../ui/records";
import { runCloseRule } from "./closeRule";
import { createFocusReturn, type FocusReturn } from "./focusReturn";

/** A dialog's id: every modal value but "none", which is no dialog. */
export type ModalId = Exclude<ExpModal, "none">;

/**
 * What each dialog shows, given the host's reload of the three lists (a form calls it after its
 * own success steps). The page that hosts the dialogs composes it.
 */
export type DialogContents = Record<ModalId, (reload: () => void) => ReactNode>;

export interface ModalHostProps {
  triggerText?: string;
  selectedModal: ExpModal;
  isOpen?: boolean;
  dialogs: DialogContents;
  /** Takes the focus after a dialog when the control that opened it is gone. */
  fallbackFocus?: RefObject<HTMLElement | null>;
}

const HIDE_CLOSE_AFTER_MS = 3000;

/** The title of the display the full-screen dialog shows, else its game's name: what it is called. */
function useShownDisplayName(): string | undefined {
  const game = useExperienceStore((s) => (s.experience.selected as { game?: Game }).game?.snowflake);
  const index = useExperienceStore((s) => s.experience.subSelected) ?? 0;
  return useGameStore((s) => {
    const record = s.games.find((g) => g.snowflake === game);
    const displays: unknown = record?.data?.displays;
    const display: unknown = Array.isArray(displays) ? displays[index] : undefined;
    const title = display && typeof display === "object" ? (display as { title?: unknown }).title : undefined;
    return (typeof title === "string" && title) || record?.name || undefined;
  });
}

export function ModalHost({ triggerText, selectedModal, isOpen = false, dialogs, fallbackFocus }: ModalHostProps) {
  const [open, setOpen] = useState(isOpen);
  const [closeVisible, setCloseVisible] = useState(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const setExpSubSelected = useExperienceStore((s) => s.setExpSubSelected);
  const fetchGames = useGameStore((s) => s.fetchGames);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const fetchRosters = useRosterStore((s) => s.fetchRosters);

  const [focusReturn] = useState<FocusReturn>(() => createFocusReturn(() => fallbackFocus?.current ?? null));
  useEffect(() => focusReturn.attach(), [focusReturn]);

  // The dialog follows isOpen; on the operator's close it shuts at once, before the store follows.
  useEffect(() => {
    if (isOpen) focusReturn.opened();
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a prop mirrored into own state on purpose
    setOpen(isOpen);
  }, [isOpen, focusReturn]);

  const isDisplayTable = selectedModal === "displayTable";
  const titleId = useId();
  const displayName = useShownDisplayName();

  const stopTimer = () => {
    if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    hideTimer.current = null;
  };
  useEffect(() => stopTimer, []);

  const onPointerOver = () => {
    setCloseVisible(true);
    stopTimer();
    hideTimer.current = setTimeout(() => {
      hideTimer.current = null;
      setCloseVisible(false);
    }, HIDE_CLOSE_AFTER_MS);
  };
  const onPointerOut = () => {
    setCloseVisible(false);
    stopTimer();
  };

  // Radix reports only the operator's closings here (close button, Escape, press outside);
  // a form that sets the modal to "none" itself closes through isOpen instead.
  const onOpenChange = (next: boolean) => {
    setOpen(next);
    if (next) {
      // Only the trigger button opens the dialog this way; the store's modal comes through isOpen.
      focusReturn.opened();
      return;
    }
    const closing = runCloseRule({
      isFullscreen: currentWindow.isFullscreen,
      setFullscreen: currentWindow.setFullscreen,
      setExpModal,
      setExpSubSelected,
      fetchGames,
      fetchPlayers,
      fetchRosters,
    });
    focusReturn.reloading(closing);
  };

  const reload = () => focusReturn.reloading(refetchAll(fetchGames, fetchPlayers, fetchRosters));
  // A value without an entry opens an empty dialog, with only its close button.
  const content = entryOf(dialogs, selectedModal);
  // The hidden title stays empty: a dialog is named by its own heading, the full-screen display by
  // the display's title.
  const naming = isDisplayTable ? { "aria-label": displayName, "aria-labelledby": undefined } : content ? { "aria-labelledby": titleId } : {};

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      {triggerText && (
        <Dialog.Trigger className="rounded-full bg-slate-900 px-4 py-2 font-semibold text-slate-100 hover:bg-slate-700">{triggerText}</Dialog.Trigger>
      )}
      <Dialog.Portal>
        <Dialog.Overlay className="plx-fade fixed inset-0 z-40 bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          onPointerOver={onPointerOver}
          onPointerOut={onPointerOut}
          data-modal={selectedModal}
          {...naming}
          onCloseAutoFocus={(e) => {
            e.preventDefault();
            focusReturn.closed();
          }}
          className={
            "plx-pop fixed left-1/2 top-1/2 z-50 -translate-x-1/2 -translate-y-1/2 rounded-2xl bg-slate-700 text-slate-100 shadow-2xl outline-none " +
            (isDisplayTable
              ? "h-screen w-screen max-h-screen max-w-[100vw] overflow-hidden"
              : "plx-scroll max-h-[90vh] max-w-[90vw] overflow-auto px-6 pb-6 pt-12 ring-1 ring-slate-600")
          }
        >
          <VisuallyHidden.Root asChild>
            <Dialog.Title />
          </VisuallyHidden.Root>
          <DialogTitleId.Provider value={titleId}>{content ? content(reload) : null}</DialogTitleId.Provider>
          {isDisplayTable ? (
            <Dialog.Close
              aria-label="Close"
              className={
                "absolute bottom-4 right-4 z-10 flex h-12 w-12 items-center justify-center rounded-full bg-slate-900/80 text-slate-100 " +
                "shadow-lg ring-1 ring-slate-500 transition-opacity duration-300 hover:bg-slate-800 " +
                (closeVisible ? "opacity-100" : "pointer-events-none opacity-0")
              }
              data-visible={closeVisible}
            >
              <Minimize size={22} />
            </Dialog.Close>
          ) : (
            <Dialog.Close
              aria-label="Close"
              className="absolute right-2.5 top-2.5 flex h-8 w-8 items-center justify-center rounded-full bg-slate-800 text-slate-200 ring-1 ring-slate-500 transition hover:bg-red-500/70 hover:text-white"
            >
              <X size={18} />
            </Dialog.Close>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
