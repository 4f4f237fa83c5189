import * as Dialog from "@radix-ui/react-dialog";
import { Trash2, X } from "lucide-react";
import { FormFrame } from "../../ui/FormFrame";
import { plural } from "./unitTotals";

export interface ClearTarget {
  id: number;
  /** The unit's name as the tab showed it when the dialog opened. */
  name: string;
  total: number;
}

/** What the operator must type: the unit's name, or its id when the name is empty. */
export function confirmationOf(target: ClearTarget): string {
  return target.name !== "" ? target.name : String(target.id);
}

export interface ClearScoresDialogProps {
  target: ClearTarget | null;
  open: boolean;
  typed: string;
  onType(text: string): void;
  /** Closing by the overlay or Escape. */
  onOpenChange(open: boolean): void;
  /** The cross button: also forgets the unit and the typed text. */
  onCloseButton(): void;
  onDelete(): void;
}

export function ClearScoresDialog({ target, open, typed, onType, onOpenChange, onCloseButton, onDelete }: ClearScoresDialogProps) {
  const expected = target ? confirmationOf(target) : "";
  const total = target?.total ?? 0;
  const matches = target !== null && typed === expected;
  // A unit without a name is confirmed by its id, and the words say so.
  const byId = target !== null && target.name === "";
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[150] bg-black/50 backdrop-blur-sm" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed left-1/2 top-1/2 z-[160] max-h-[90vh] w-[min(40rem,92vw)] -translate-x-1/2 -translate-y-1/2 overflow-auto rounded-xl shadow-2xl outline-none"
        >
          <Dialog.Title className="sr-only">Confirm Score Deletion</Dialog.Title>
          <div className="relative">
            <FormFrame
              title="Confirm Score Deletion"
              content={
                <div className="w-full px-2 text-slate-100">
                  <p className="leading-relaxed">
                    You are about to permanently delete <strong className="text-red-400">{total}</strong> score{total === 1 ? "" : "s"} for the{" "}
                    {byId ? "unnamed unit with the id " : "unit "}
                    <strong className="break-all text-white">&quot;{expected}&quot;</strong>.
                    <br />
                    <br />
                    {`This action cannot be undone. To confirm, please type the unit ${byId ? "id" : "name"} below:`}
                  </p>
                  <input
                    name="confirmation"
                    value={typed}
                    onChange={(e) => onType(e.target.value)}
                    placeholder={`Type "${expected}" to confirm`}
                    autoCapitalize="off"
                    autoCorrect="off"
                    autoComplete="off"
                    spellCheck={false}
                    className="mt-4 w-full rounded-lg border border-slate-500 bg-slate-800 px-3 py-2 text-slate-50 placeholder:text-slate-400 outline-none focus:border-sky-400 focus:ring-2 focus:ring-sky-400/40"
                  />
                </div>
              }
            >
              <button
                type="button"
                disabled={!matches}
                onClick={onDelete}
                className={
                  "inline-flex h-10 items-center gap-2 rounded-full px-5 font-semibold text-white shadow-md transition " +
                  (matches ? "bg-sky-700 hover:bg-sky-800" : "cursor-not-allowed bg-slate-600 opacity-50")
                }
              >
                <Trash2 size={18} aria-hidden="true" />
                Delete {plural(total, "Score")}
              </button>
            </FormFrame>
            <button
              type="button"
              aria-label="Close"
              onClick={onCloseButton}
              className="absolute right-3 top-3 inline-flex h-9 w-9 items-center justify-center rounded-full bg-slate-900/70 text-slate-100 transition hover:bg-slate-800"
            >
              <X size={18} aria-hidden="true" />
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
