import * as Separator from "@radix-ui/react-separator";

/** The thin rule and the "Created" / "Updated" line under a card. */
export function CardFooter({ created, updated }: { created?: string | null; updated?: string | null }) {
  return (
    <>
      <Separator.Root decorative className="my-2 h-px bg-slate-600/70" />
      <div className="flex items-center justify-end gap-2 text-xs text-slate-400">
        {created ? (
          <span>
            Created <span className="text-slate-300">{created}</span>
          </span>
        ) : null}
        {created && updated ? <Separator.Root orientation="vertical" decorative className="h-3 w-px bg-slate-500" /> : null}
        {updated ? (
          <span>
            Updated <span className="text-slate-300">{updated}</span>
          </span>
        ) : null}
      </div>
    </>
  );
}

export const cardClass =
  "block w-full cursor-pointer rounded-xl bg-slate-800 p-4 text-left text-slate-100 shadow-md ring-1 ring-slate-700 " +
  "transition hover:bg-slate-700 hover:ring-sky-500/60 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400";
