import { CirclePlus } from "lucide-react";
import { useEffect, useMemo } from "react";
import { useExperienceStore, useGameStore, useRosterStore } from "../../data";
import { ItemList } from "../../ui/ItemList";
import { MenuButton } from "../../ui/MenuButton";
import { GameListItem, type ListGame } from "./GameListItem";
import { StoreState } from "../../ui/StoreState";
import { useRecordOpener } from "../../ui/useRecordOpener";

export function ViewGames() {
  const games = useGameStore((s) => s.games);
  const loading = useGameStore((s) => s.loading);
  const error = useGameStore((s) => s.error);
  const fetchGames = useGameStore((s) => s.fetchGames);
  const fetchRosters = useRosterStore((s) => s.fetchRosters);
  const setExpModal = useExperienceStore((s) => s.setExpModal);

  useEffect(() => {
    void fetchGames();
    void fetchRosters();
  }, [fetchGames, fetchRosters]);

  const open = useRecordOpener("game", games);
  const items: ListGame[] = useMemo(() => games.map((g) => ({ ...g, handleClick: open })), [games, open]);

  if (loading || error) return <StoreState loading={loading} error={error} />;

  return (
    <ItemList title="Game Tables & Displays" items={items} listItem={GameListItem}>
      <MenuButton icon={<CirclePlus size={20} />} onClick={() => setExpModal("newGame")}>
        Create New Game
      </MenuButton>
    </ItemList>
  );
}
