import * as Separator from "@radix-ui/react-separator";
import { User } from "lucide-react";
import { useEffect, useMemo } from "react";
import { useExperienceStore, useGameStore, usePlayerStore, useRosterStore, type Game, type Player } from "../../data";
import { playerParticipation } from "./participation";
import { findBySnowflake } from "../../ui/records";
import { CutText } from "../../ui/CutText";
import { ScrollBox } from "../../ui/ScrollBox";
import { useImageSource } from "../../images/useImageSource";

const chipClass =
  "inline-flex max-w-full items-baseline gap-1 rounded-full bg-slate-700 px-3 py-1 text-sm text-slate-100 ring-1 ring-slate-600 " +
  "transition hover:bg-slate-500";

/** A game or roster chip: a long name gives way, its note stays whole. Game chips open the game. */
function Chip({ name, note, onPress }: { name: string; note?: string; onPress?: () => void }) {
  const body = (
    <>
      <CutText text={name} />
      {note ? <span className="shrink-0 text-slate-300"> {note}</span> : null}
    </>
  );
  return onPress ? (
    <button type="button" className={chipClass} onClick={onPress}>
      {body}
    </button>
  ) : (
    <span className={chipClass}>{body}</span>
  );
}

function Section({ title, empty, children }: { title: string; empty: string; children: React.ReactNode[] }) {
  return (
    <section className="mb-5">
      <h3 className="mb-2 text-lg font-semibold text-slate-200">{title}</h3>
      {children.length === 0 ? <p className="text-sm italic text-slate-300">{empty}</p> : <div className="flex flex-wrap gap-2">{children}</div>}
    </section>
  );
}

/**
 * The player's ids on wrapped lines, a thin rule between neighbours. Each entry carries the rule
 * on its left; the row is pulled left by the rule and its spacing and the box clips them, so a
 * line never starts or ends with a rule. Very many ids scroll inside the card.
 */
const idEntryClass =
  "relative ml-2 min-w-0 max-w-full truncate pl-2 " +
  "before:absolute before:left-0 before:top-1/2 before:h-4 before:w-px before:-translate-y-1/2 before:bg-slate-500";

function AlternateIdLine({ ids }: { ids: [string, unknown][] }) {
  return (
    <ScrollBox className="mt-1" style={{ maxHeight: "7.5rem" }}>
      <div className="overflow-hidden pr-4" data-testid="alternate-ids">
        <div className="-ml-4 flex flex-wrap gap-y-1 text-sm leading-6">
          {ids.map(([key, value]) => (
            <span key={key} className={idEntryClass} title={`${key} ${String(value)}`}>
              <span className="text-slate-400">{key}</span> <span className="text-slate-100">{String(value)}</span>
            </span>
          ))}
        </div>
      </div>
    </ScrollBox>
  );
}

export function ViewPlayer() {
  const selectedPlayer = useExperienceStore((s) => (s.experience.selected as { player?: Player }).player);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const setExpView = useExperienceStore((s) => s.setExpView);
  const players = usePlayerStore((s) => s.players);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const games = useGameStore((s) => s.games);
  const fetchGames = useGameStore((s) => s.fetchGames);
  const rosters = useRosterStore((s) => s.rosters);
  const fetchRosters = useRosterStore((s) => s.fetchRosters);

  useEffect(() => {
    void fetchGames();
    void fetchRosters();
    void fetchPlayers();
  }, [selectedPlayer, fetchGames, fetchRosters, fetchPlayers]);

  const player = findBySnowflake(selectedPlayer?.snowflake, players) ?? selectedPlayer;
  const src = useImageSource(player?.data?.avatarImage, "playerView");
  const s = player?.snowflake;
  const sections = useMemo(() => playerParticipation(s, games, rosters), [s, games, rosters]);

  const openGame = (game: Game) => {
    setExpSelected({ game });
    setExpView("game");
  };

  const ids = Object.entries(player?.data?.alternateIds ?? {});

  return (
    <div
      className="plx-scroll flex w-full max-w-4xl flex-col overflow-y-auto overflow-x-hidden rounded-xl bg-slate-600 p-6 shadow-lg"
      style={{ height: "calc(100vh - 8rem)" }}
    >
      <div className="flex items-center gap-5 rounded-xl bg-slate-800 p-4 ring-1 ring-slate-700">
        {src ? (
          <img
            src={src}
            alt={`${player?.name ?? ""} avatar`}
            width={80}
            height={80}
            className="h-20 w-20 shrink-0 rounded-full border-2 border-slate-500 object-cover"
          />
        ) : (
          <div
            data-testid="avatar-placeholder"
            className="flex h-20 w-20 shrink-0 items-center justify-center rounded-full border-2 border-slate-500 bg-slate-500 text-slate-200"
          >
            <User size={40} />
          </div>
        )}
        <div className="min-w-0 flex-1">
          {/* The name gives way to the snowflake, which stays whole beside it. */}
          <h2 className="flex min-w-0 items-baseline gap-3 text-3xl font-thin text-slate-50">
            <CutText text={player?.name} />
            {player?.snowflake ? <span className="shrink-0 text-base text-slate-400">#{player.snowflake}</span> : null}
          </h2>
          {ids.length > 0 && <AlternateIdLine ids={ids} />}
        </div>
      </div>

      <Separator.Root decorative className="my-3 h-px bg-slate-500/70" />
      <div className="mb-4 flex items-center gap-2 text-xs text-slate-300">
        {player?.created_at ? <span>Created {player.created_at}</span> : null}
        {player?.created_at && player?.updated_at ? <Separator.Root orientation="vertical" decorative className="h-3 w-px bg-slate-400" /> : null}
        {player?.updated_at ? <span>Updated {player.updated_at}</span> : null}
      </div>

      <ScrollBox className="min-h-0 flex-1">
        <div className="pr-4">
          <Section title="Included in Games" empty="No games found.">
            {sections.includedGames.map(({ game, note }) => (
              <Chip key={game.snowflake} name={game.name} note={note} onPress={() => openGame(game)} />
            ))}
          </Section>
          <Section title="Banned in Games" empty="No games found.">
            {sections.bannedGames.map(({ game, note }) => (
              <Chip key={game.snowflake} name={game.name} note={note} onPress={() => openGame(game)} />
            ))}
          </Section>
          <Section title="Included in Rosters" empty="No rosters found.">
            {sections.includedRosters.map(({ roster, note }) => (
              <Chip key={roster.snowflake} name={roster.name} note={note} />
            ))}
          </Section>
          <Section title="Banned in Rosters" empty="No rosters found.">
            {sections.bannedRosters.map(({ roster, note }) => (
              <Chip key={roster.snowflake} name={roster.name} note={note} />
            ))}
          </Section>
        </div>
      </ScrollBox>
    </div>
  );
}
