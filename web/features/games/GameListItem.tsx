import { Bookmark, Clock, Star, Table } from "lucide-react";
import type { ComponentType } from "react";
import { useRosterStore, type Game } from "../../data";
import { rosterColorClass } from "../../ui/rosterColor";
import { Badge } from "../../ui/Badge";
import { GameShapesIcon } from "../../ui/icons";
import { findBySnowflake } from "../../ui/records";
import { CardFooter } from "../../ui/CardFooter";
import { ClickCard } from "../../ui/ClickCard";
import { CutText } from "../../ui/CutText";

export type ListGame = Game & { handleClick?: (id?: number) => void };

const categoryIcons: Record<string, ComponentType<{ size?: number }>> = {
  table: Table,
  "turn-order": Clock,
  "tourney-bracket": GameShapesIcon,
  roster: Bookmark,
  everyone: Star,
};

export function GameListItem({ item }: { item: ListGame }) {
  const rosters = useRosterStore((s) => s.rosters);
  const category = typeof item.data?.category === "string" ? item.data.category : undefined;
  const Icon = (category && Object.hasOwn(categoryIcons, category) ? categoryIcons[category] : GameShapesIcon) as ComponentType<{
    size?: number;
  }>;
  const isRosterGame = category === "roster";
  const boxColor = isRosterGame ? rosterColorClass(item.name) : "bg-slate-800";

  let badge = null;
  if (!isRosterGame) {
    if (item.roster) {
      const roster = findBySnowflake(item.roster, rosters);
      badge = <Badge text={roster?.name ?? item.roster} icon="roster" color={rosterColorClass(item.roster)} />;
    } else {
      badge = <Badge text="All Players" icon="everyone" color={rosterColorClass("Everyone")} />;
    }
  }

  return (
    <ClickCard onPress={() => item.handleClick?.(item.id ?? undefined)}>
      <div className="flex items-center gap-4">
        <div className={`shrink-0 rounded-lg p-2 text-slate-100 ring-1 ring-slate-600 ${boxColor}`}>
          <Icon size={40} />
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-3">
            <CutText as="h3" text={item.name} className="text-xl font-bold" />
            {badge}
          </div>
          {item.description ? <CutText as="p" lines={2} text={item.description} className="mt-0.5 text-sm text-slate-300" /> : null}
        </div>
      </div>
      <CardFooter created={item.created_at} updated={item.updated_at} />
    </ClickCard>
  );
}
