import * as Separator from "@radix-ui/react-separator";
import { CirclePlus } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useExperienceStore, usePlayerStore } from "../../data";
import { withLetterSeparators } from "../rules/letters";
import { matchesPlayerSearch } from "../rules/playerSearch";
import { ItemList } from "../shared/ItemList";
import { MenuButton } from "../shared/MenuButton";
import { StoreState } from "./Loading";
import { PlayerListItem, type ListPlayer } from "./PlayerListItem";
import { PlayerSearch } from "./PlayerSearch";

export function ViewPlayers() {
  const players = usePlayerStore((s) => s.players);
  const loading = usePlayerStore((s) => s.loading);
  const error = usePlayerStore((s) => s.error);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const setExpView = useExperienceStore((s) => s.setExpView);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const [search, setSearch] = useState("");

  useEffect(() => {
    void fetchPlayers();
  }, [fetchPlayers]);

  const items: ListPlayer[] = useMemo(() => {
    const kept = players.filter((p) => matchesPlayerSearch(p, search));
    const open = (id?: number) => {
      // The store's record, without the list's additions.
      const player = kept.find((p) => p.id === id);
      if (!player) return;
      setExpSelected({ player });
      setExpView("player");
    };
    return withLetterSeparators(kept).map((p) => ({ ...p, handleClick: open }));
  }, [players, search, setExpSelected, setExpView]);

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
