import { Bookmark, User } from "lucide-react";
import { usePlayerStore, type Roster } from "../../data";
import { rosterColorClass } from "../../ui/rosterColor";
import { allowedPlayersSummary } from "./rosterSummary";
import { CardFooter } from "../../ui/CardFooter";
import { ClickCard } from "../../ui/ClickCard";
import { CutText } from "../../ui/CutText";

export type ListRoster = Roster & { handleClick?: (id?: number) => void };

export function RosterListItem({ item }: { item: ListRoster }) {
  const players = usePlayerStore((s) => s.players);
  const summary = allowedPlayersSummary(item.allow, players);
  return (
    <ClickCard onPress={() => item.handleClick?.(item.id ?? undefined)}>
      <div className="flex items-center gap-4">
        <div className={`shrink-0 rounded-lg p-2 text-slate-100 ring-1 ring-slate-600 ${rosterColorClass(item.name)}`}>
          <Bookmark size={40} />
        </div>
        <div className="min-w-0 flex-1">
          <CutText as="h3" text={item.name} className="block text-xl font-bold" />
          {item.description ? <CutText as="p" lines={2} text={item.description} className="text-sm text-slate-300" /> : null}
          <p className="mt-1 flex items-center gap-1 truncate text-xs text-slate-400" title={summary}>
            <User size={12} className="shrink-0" />
            <span className="truncate">{summary}</span>
          </p>
        </div>
      </div>
      <CardFooter created={item.created_at} updated={item.updated_at} />
    </ClickCard>
  );
}
