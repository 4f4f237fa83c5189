import { useEffect, useMemo } from "react";
import { useExperienceStore, usePlayerStore, useRosterStore, type Player, type Roster } from "../../data";
import { createRosterChangeQueue, type RosterListKey } from "./rosterChange";
import { Badge } from "../../ui/Badge";
import { FormSelect } from "../../ui/FormSelect";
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
  onRemove: (snowflake: string) => void;
}) {
  return (
    <>
      {list.map((s, i) => (
        <Badge
          key={`${s}-${i}`}
          id={s}
          text={findBySnowflake(s, players)?.name ?? s}
          icon="player"
          actionIcon="remove"
          handleClick={() => onRemove(s)}
        />
      ))}
    </>
  );
}

export function ViewRoster() {
  const roster = useExperienceStore((s) => (s.experience.selected as { roster?: Roster }).roster);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const players = usePlayerStore((s) => s.players);
  const loading = usePlayerStore((s) => s.loading);
  const error = usePlayerStore((s) => s.error);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const editRoster = useRosterStore((s) => s.editRoster);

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
  const remove = (list: RosterListKey) => (snowflake: string) => void change({ list, op: "remove", snowflake });

  return (
    <div
      className="flex flex-col rounded-xl bg-slate-600 py-6 pl-6 pr-3 shadow-lg"
      // One size whatever the lists hold: long lists of players scroll inside the box.
      style={{ width: "calc(100vw - 8rem - 80px)", height: "calc(100vh - 8rem)" }}
    >
      <ScrollBox className="min-h-0 flex-1">
        <div className="flex flex-col gap-6 pr-5">
          {!roster && <p className="text-lg text-slate-300">No roster selected</p>}
          <section>
            <h2 className="mb-3 text-2xl font-thin text-slate-50">Participants</h2>
            <div className="mb-3 flex flex-wrap items-center gap-2">
              {allow.length === 0 ? (
                <p className="text-slate-300">All non-banned players allowed.</p>
              ) : (
                <PlayerBadges list={allow} players={players} onRemove={remove("allow")} />
              )}
            </div>
            <FormSelect selections={choices} selectPlaceholder="Add Player" resetOnSelect selectPrefix="allow" handleSelect={add("allow")} />
          </section>
          <section>
            <h2 className="mb-3 text-2xl font-thin text-slate-50">Banned Players</h2>
            <div className="mb-3 flex flex-wrap items-center gap-2">
              {deny.length === 0 ? (
                <p className="text-slate-300">No players selected.</p>
              ) : (
                <PlayerBadges list={deny} players={players} onRemove={remove("deny")} />
              )}
            </div>
            <FormSelect selections={choices} selectPlaceholder="Add Player" resetOnSelect selectPrefix="deny" handleSelect={add("deny")} />
          </section>
          {optIn.length > 0 && (
            <section>
              <h2 className="mb-3 text-2xl font-thin text-slate-50">Opt In</h2>
              <div className="flex flex-wrap items-center gap-2">
                <PlayerBadges list={optIn} players={players} onRemove={remove("opt_in")} />
              </div>
            </section>
          )}
          {optOut.length > 0 && (
            <section>
              <h2 className="mb-3 text-2xl font-thin text-slate-50">Opt Out</h2>
              <div className="flex flex-wrap items-center gap-2">
                <PlayerBadges list={optOut} players={players} onRemove={remove("opt_out")} />
              </div>
            </section>
          )}
        </div>
      </ScrollBox>
    </div>
  );
}
