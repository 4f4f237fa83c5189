import { useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { useExperienceStore, usePlayerStore, useRosterStore, type Player, type Roster } from "../../data";
import { createRosterChangeQueue, type RosterListKey } from "./rosterChange";
import { Badge } from "../../ui/Badge";
import { FormSelect, type Selection } from "../../ui/FormSelect";
import { findBySnowflake } from "../../ui/records";
import { ScrollBox } from "../../ui/ScrollBox";
import { StoreState } from "../../ui/StoreState";

function selectedRoster(): Roster | undefined {
  return (useExperienceStore.getState().experience.selected as { roster?: Roster }).roster;
}

function PlayerBadges({
  list,
  players,
  onRemove,
}: {
  list: readonly string[];
  players: readonly Player[];
  onRemove: (snowflake: string, index: number) => void;
}) {
  return (
    <>
      {list.map((s, i) => (
        <Badge key={`${s}-${i}`} id={s} text={findBySnowflake(s, players)?.name ?? s} icon="player" actionIcon="remove" handleClick={() => onRemove(s, i)} />
      ))}
    </>
  );
}

/** One of the roster's lists: its heading, a badge per player, and the choice that adds one when given. */
function RosterSection({
  title,
  listKey,
  list,
  players,
  empty,
  onRemove,
  adding,
}: {
  title: string;
  listKey: RosterListKey;
  list: readonly string[];
  players: readonly Player[];
  empty?: string;
  onRemove: (snowflake: string, index: number) => void;
  adding?: { choices: Selection[]; prefix: string; onAdd: (snowflake: string) => void };
}) {
  return (
    <section data-roster-list={listKey}>
      <h2 className="mb-3 text-2xl font-thin text-slate-50">{title}</h2>
      <div className={`flex flex-wrap items-center gap-2 ${adding ? "mb-3" : ""}`}>
        {list.length === 0 ? <p className="text-slate-300">{empty}</p> : <PlayerBadges list={list} players={players} onRemove={onRemove} />}
      </div>
      {adding && (
        <FormSelect selections={adding.choices} selectPlaceholder="Add Player" resetOnSelect selectPrefix={adding.prefix} handleSelect={adding.onAdd} />
      )}
    </section>
  );
}

/**
 * A removed player's badge takes the focus with it. Once the roster without it is drawn, the focus
 * goes to the badge that took its place (else the one before it), else to the list's Add Player
 * choice, else to the view itself, as long as the operator has not put it somewhere else.
 */
function useFocusAfterRemoval(roster: Roster | undefined) {
  const view = useRef<HTMLDivElement>(null);
  const removed = useRef<{ list: RosterListKey; index: number } | null>(null);
  useLayoutEffect(() => {
    const at = removed.current;
    const active = document.activeElement;
    if (!at || (active && active !== document.body && active.isConnected)) return;
    removed.current = null;
    const section = view.current?.querySelector(`[data-roster-list="${at.list}"]`);
    const badges = section ? [...section.querySelectorAll<HTMLElement>('[role="button"]')] : [];
    const next = badges[Math.min(at.index, badges.length - 1)] ?? section?.querySelector<HTMLElement>('[role="combobox"]') ?? view.current;
    next?.focus();
  }, [roster]);
  return { view, noteRemoval: (list: RosterListKey, index: number) => (removed.current = { list, index }) };
}

export function ViewRoster() {
  const roster = useExperienceStore((s) => (s.experience.selected as { roster?: Roster }).roster);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const players = usePlayerStore((s) => s.players);
  const loading = usePlayerStore((s) => s.loading);
  const error = usePlayerStore((s) => s.error);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const editRoster = useRosterStore((s) => s.editRoster);
  const { view, noteRemoval } = useFocusAfterRemoval(roster);

  useEffect(() => {
    void fetchPlayers();
  }, [fetchPlayers]);

  // One queue per mounted view: changes are saved one after another, each on the last answer.
  const change = useMemo(
    () =>
      createRosterChangeQueue({
        getSelected: selectedRoster,
        editRoster,
        select: (answer) => setExpSelected({ roster: answer }),
      }),
    [editRoster, setExpSelected],
  );

  if (loading || error) return <StoreState loading={loading} error={error} />;

  const allow = roster?.allow ?? [];
  const deny = roster?.deny ?? [];
  const optIn = roster?.opt_in ?? [];
  const optOut = roster?.opt_out ?? [];
  const choices = players
    .filter((p) => !allow.includes(p.snowflake) && !deny.includes(p.snowflake))
    .map((p) => ({ label: p.name, value: p.snowflake, data: { snowflake: p.snowflake } }));

  const add = (list: RosterListKey) => (snowflake: string) => {
    if (snowflake) void change({ list, op: "add", snowflake });
  };
  const remove = (list: RosterListKey) => (snowflake: string, index: number) => {
    noteRemoval(list, index);
    void change({ list, op: "remove", snowflake });
  };

  return (
    <div
      ref={view}
      tabIndex={-1}
      className="flex flex-col rounded-xl bg-slate-600 py-6 pl-6 pr-3 shadow-lg outline-none"
      // One size whatever the lists hold: long lists of players scroll inside the box.
      style={{ width: "calc(100vw - 8rem - 80px)", height: "calc(100vh - 8rem)" }}
    >
      <ScrollBox className="min-h-0 flex-1">
        <div className="flex flex-col gap-6 pr-5">
          {!roster && <p className="text-lg text-slate-300">No roster selected</p>}
          {(
            [
              ["Participants", "allow", allow, "All non-banned players allowed."],
              ["Banned Players", "deny", deny, "No players selected."],
            ] as const
          ).map(([title, key, list, empty]) => (
            <RosterSection
              key={key}
              title={title}
              listKey={key}
              list={list}
              players={players}
              empty={empty}
              onRemove={remove(key)}
              adding={{ choices, prefix: key, onAdd: add(key) }}
            />
          ))}
          {optIn.length > 0 && <RosterSection title="Opt In" listKey="opt_in" list={optIn} players={players} onRemove={remove("opt_in")} />}
          {optOut.length > 0 && <RosterSection title="Opt Out" listKey="opt_out" list={optOut} players={players} onRemove={remove("opt_out")} />}
        </div>
      </ScrollBox>
    </div>
  );
}
