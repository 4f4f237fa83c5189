import type { Player } from "../../data";
import { generatedAvatar } from "../../ui/avatar";
import { ClickCard } from "../../ui/ClickCard";
import { CutText } from "../../ui/CutText";
import { useImageSource } from "../../images/useImageSource";

export type ListPlayer = Player & {
  data: NonNullable<Player["data"]> & { newLetter?: string | null };
  handleClick?: (id?: number) => void;
};

export function PlayerListItem({ item }: { item: ListPlayer }) {
  const avatar = item.data?.avatarImage;
  const resolved = useImageSource(avatar, "playerCard");
  const src = resolved || generatedAvatar(item.snowflake || "default", 80);
  const letter = item.data?.newLetter;
  const bio = item.data?.bio;

  return (
    <>
      {letter ? (
        <div className="mb-2 mt-1 flex items-center gap-3" data-letter={letter}>
          <span className="text-2xl font-bold text-sky-300">{letter}</span>
          <span className="h-px flex-1 bg-slate-400/50" />
        </div>
      ) : null}
      <ClickCard onPress={() => item.handleClick?.(item.id ?? undefined)}>
        <div className="flex items-center gap-4">
          <img src={src} alt="avatar" width={80} height={80} className="h-20 w-20 shrink-0 rounded-lg bg-slate-900 object-cover" />
          <div className="min-w-0 flex-1">
            <CutText as="h3" text={item.name} className="block text-xl font-bold" />
            {bio ? <CutText as="p" lines={2} text={bio} className="text-sm text-slate-300" /> : null}
          </div>
        </div>
      </ClickCard>
    </>
  );
}
