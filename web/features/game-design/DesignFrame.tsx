import { Pencil, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { useGameStore } from "../../data";
import { FormInput } from "../../ui/FormInput";
import { MenuButton } from "../../ui/MenuButton";
import { ScrollBox } from "../../ui/ScrollBox";
import type { WorkingGame } from "./workingCopy";

export interface DesignFrameProps {
  heading: ReactNode;
  working: WorkingGame;
  /** A message that stands under no field of the tab (the name's, or a hidden field's). */
  message?: string;
  onSave(): void;
  /** The display configuration uses the whole width; the other tabs a column. */
  wide?: boolean;
  /** What the tab cannot read of the stored design, and what its Edit does about it. */
  notices?: readonly string[];
  children: ReactNode;
}

const hidden = (value: unknown, fallback: string | number) => (value === undefined || value === null ? fallback : (value as string | number));

/**
 * The common layout of the design tabs: heading, a dark scrolling panel with the fields, and
 * the button row. A failed save leaves the tab usable: the store's error shows beside the Edit
 * button, which stays, so the operator can correct and try again.
 */
export function DesignFrame({ heading, working, message, onSave, wide = false, notices = [], children }: DesignFrameProps) {
  const loading = useGameStore((s) => s.loading);
  const error = useGameStore((s) => s.error);
  return (
    <div className="flex w-full min-w-0 flex-col gap-3">
      <h1 data-design-heading className="truncate text-3xl font-thin tracking-wide text-slate-50">
        {heading}
      </h1>
      <div className="rounded-xl bg-slate-900/70 shadow-lg ring-1 ring-slate-700/60">
        <ScrollBox className="w-full" style={{ height: "calc(100vh - 250px)" }}>
          <div className="px-5 py-[15px]">
            <div className={wide ? "w-full" : "w-full max-w-lg"}>
              <FormInput hidden name="id" value={hidden(working.id, -1)} />
              <FormInput hidden name="snowflake" value={hidden(working.snowflake, "BAD_ID")} />
              <FormInput hidden name="name" value={hidden(working.name, "")} />
              <FormInput hidden name="description" value={hidden(working.description, "")} />
              <FormInput hidden name="roster" value={hidden(working.roster, "")} />
              <StoredProblems lines={notices} />
              {children}
            </div>
          </div>
        </ScrollBox>
      </div>
      <div className="flex min-h-12 flex-wrap items-center justify-center gap-x-4 gap-y-1">
        {loading ? (
          <p className="text-slate-200">Loading...</p>
        ) : (
          <>
            {error !== null && (
              <p role="alert" className="text-red-400">
                Error: {error}
              </p>
            )}
            {message && message !== error && (
              <p role="alert" className="text-red-400">
                {message}
              </p>
            )}
            <MenuButton icon={<Pencil size={20} aria-hidden="true" />} onClick={onSave}>
              Edit
            </MenuButton>
          </>
        )}
      </div>
    </div>
  );
}

/** The lines about what cannot be read of the stored design, above the fields. */
export function StoredProblems({ lines }: { lines: readonly string[] }) {
  if (lines.length === 0) return null;
  return (
    <div data-stored-problems className="mb-3 flex gap-3 rounded-lg border border-amber-400/60 bg-amber-950/60 px-3 py-2 text-sm text-amber-50">
      <TriangleAlert size={18} aria-hidden="true" className="mt-0.5 shrink-0 text-amber-300" />
      <ul className="flex min-w-0 flex-col gap-1">
        {lines.map((line, i) => (
          <li key={i} className="break-words">
            {line}
          </li>
        ))}
      </ul>
    </div>
  );
}

/** A section heading inside a tab. */
export function SectionHeading({ children }: { children: ReactNode }) {
  return <h2 className="mb-2 mt-5 border-b border-slate-700 pb-1 text-lg font-semibold tracking-wide text-sky-300 first:mt-1">{children}</h2>;
}

/** A label over a control that is not a FormInput. */
export function FieldLabel({ children, htmlFor }: { children: ReactNode; htmlFor?: string }) {
  return (
    <label htmlFor={htmlFor} className="mb-1 block text-sm font-bold tracking-wide text-slate-200">
      {children}
    </label>
  );
}

/** A message under a control that is not a FormInput. */
export function FieldError({ message }: { message?: string }) {
  return message ? <p className="mt-1 text-sm text-red-400">{message}</p> : null;
}
