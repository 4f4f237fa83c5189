import * as Separator from "@radix-ui/react-separator";
import { CirclePlus } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useExperienceStore, usePlayerStore } from "../../data";
import { withLetterSeparators } from "./letters";
import { matchesPlayerSearch } from "../../ui/playerSearch";
import { ItemList } from "../../ui/ItemList";
import { MenuButton } from "../../ui/MenuButton";
import { StoreState } from "../../ui/StoreState";
import { PlayerListItem, type ListPlayer } from "./PlayerListItem";
import { PlayerSearch } from "./PlayerSearch";
import { useRecordOpener } from "../../ui/useRecordOpener";

export function ViewPlayers() {
  const players = usePlayerStore((s) => s.players);
  const loading = usePlayerStore((s) => s.loading);
  const error = usePlayerStore((s) => s.error);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const [search, setSearch] = useState("");

  useEffect(() => {
    void fetchPlayers();
  }, [fetchPlayers]);

  const kept = useMemo(() => players.filter((p) => matchesPlayerSearch(p, search)), [players, search]);
  const open = useRecordOpener("player", kept);
  const items: ListPlayer[] = useMemo(() => withLetterSeparators(kept).map((p) => ({ ...p, handleClick: open })), [kept, open]);

  if (loading || error) return <StoreState loading={loading} error={error} />;

  return (
    <ItemList title="Players" menuBar="top" items={items} listItem={PlayerListItem}>
      <PlayerSearch searchValue={search} updateSearchValue={setSearch} />
      <Separator.Root orientation="vertical" decorative className="h-10 w-px bg-slate-600" />
      <MenuButton icon={<CirclePlus size={20} />} onClick={() => setExpModal("newPlayer")}>
        Create New Player
      </MenuButton>
    </ItemList>
  );
}
