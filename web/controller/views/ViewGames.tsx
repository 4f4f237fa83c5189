import { CirclePlus } from "lucide-react";
import { useEffect, useMemo } from "react";
import { useExperienceStore, useGameStore, useRosterStore } from "../../data";
import { ItemList } from "../shared/ItemList";
import { MenuButton } from "../shared/MenuButton";
import { GameListItem, type ListGame } from "./GameListItem";
import { StoreState } from "./Loading";

export function ViewGames() {
  const games = useGameStore((s) => s.games);
  const loading = useGameStore((s) => s.loading);
  const error = useGameStore((s) => s.error);
  const fetchGames = useGameStore((s) => s.fetchGames);
  const fetchRosters = useRosterStore((s) => s.fetchRosters);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const setExpView = useExperienceStore((s) => s.setExpView);
  const setExpModal = useExperienceStore((s) => s.setExpModal);

  useEffect(() => {
    void fetchGames();
    void fetchRosters();
  }, [fetchGames, fetchRosters]);

  const items: ListGame[] = useMemo(() => {
    const open = (id?: number) => {
      const game = games.find((g) => g.id === id);
      if (!game) return;
      setExpSelected({ game });
      setExpView("game");
    };
    return games.map((g) => ({ ...g, handleClick: open }));
  }, [games, setExpSelected, setExpView]);

  if (loading || error) return <StoreState loading={loading} error={error} />;

  return (
    <ItemList title="Game Tables & Displays" items={items} listItem={GameListItem}>
      <MenuButton icon={<CirclePlus size={20} />} onClick={() => setExpModal("newGame")}>
        Create New Game
      </MenuButton>
    </ItemList>
  );
}
