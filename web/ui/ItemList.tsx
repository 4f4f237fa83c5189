import type { ComponentType, ReactNode } from "react";
import { CutText } from "./CutText";
import { ScrollBox } from "./ScrollBox";

type ListRecord = {
  id?: number | string;
  snowflake?: string;
  name?: string;
  description?: string;
  created_at?: string;
  updated_at?: string;
};

export interface ItemListProps<T> {
  items?: T[];
  listItem?: ComponentType<{ item: T }>;
  title?: ReactNode;
  menuBar?: string;
  fullWidth?: boolean;
  dialog?: ReactNode;
  children?: ReactNode;
}

function DefaultCard({ item }: { item: ListRecord }) {
  return (
    <div className="rounded-xl bg-slate-800 p-4 text-slate-100">
      <CutText as="h3" text={item.name} className="block text-lg font-bold" />
      {item.description ? <CutText as="p" lines={2} text={item.description} className="text-slate-300" /> : null}
      <p className="mt-2 text-xs text-slate-400">Date Created: {item.created_at}</p>
      <p className="text-xs text-slate-400">Last Updated: {item.updated_at}</p>
    </div>
  );
}

function itemKey(item: unknown, index: number): string {
  const r = item as ListRecord | null;
  return r?.snowflake ? `s${r.snowflake}` : r?.id !== undefined ? `i${r.id}` : `n${index}`;
}

export function ItemList<T>({ items = [], listItem, title, menuBar, fullWidth = false, dialog, children }: ItemListProps<T>) {
  const Card = (listItem ?? DefaultCard) as ComponentType<{ item: T }>;
  const hasButtons = children !== undefined && children !== null && children !== false;
  const buttonRow = hasButtons ? <div className="flex h-20 w-full shrink-0 items-center justify-center gap-3 px-4">{children}</div> : null;
  const top = menuBar === "top";
  const scrollMinWidth = fullWidth ? "calc(100vw - 130px)" : "46vw";

  return (
    <div className="flex flex-col rounded-xl bg-slate-900/40" style={{ height: "calc(100vh - 100px)" }}>
      {top && buttonRow}
      <div
        className={`flex min-h-0 flex-1 flex-col bg-slate-600 p-4 shadow-lg ${hasButtons ? (top ? "rounded-b-xl" : "rounded-t-xl") : "rounded-xl"}`}
        // One width for every list, so switching lists does not make the panel jump. The panel holds
        // the scroll area's least width and its own padding (p-4 on both sides), so the scroll bar
        // and the cards stay inside it on wide windows too.
        style={{ minWidth: `calc(${scrollMinWidth} + 2rem)`, width: fullWidth ? undefined : "min(46rem, calc(100vw - 130px))" }}
      >
        <h2 className="mb-3 text-3xl font-thin tracking-wide text-slate-50">{title}</h2>
        {dialog ? <div className="mb-3 flex justify-center">{dialog}</div> : null}
        {items.length === 0 ? (
          <p className="py-10 text-center text-slate-300">No items to display</p>
        ) : (
          <ScrollBox
            className="min-h-0 flex-1"
            style={{
              minWidth: scrollMinWidth,
              maxHeight: hasButtons ? "calc(100vh - 300px)" : undefined,
            }}
          >
            <ul className="flex flex-col gap-3 pr-4">
              {items.map((item, i) => (
                <li key={itemKey(item, i)}>
                  <Card item={item} />
                </li>
              ))}
            </ul>
          </ScrollBox>
        )}
      </div>
      {!top && buttonRow}
    </div>
  );
}
