import { CirclePlus } from "lucide-react";
import { useEffect, useMemo } from "react";
import { useExperienceStore, usePlayerStore, useRosterStore } from "../../data";
import { ItemList } from "../../ui/ItemList";
import { MenuButton } from "../../ui/MenuButton";
import { StoreState } from "../../ui/StoreState";
import { RosterListItem, type ListRoster } from "./RosterListItem";
import { useRecordOpener } from "../../ui/useRecordOpener";

export function ViewRosters() {
  const rosters = useRosterStore((s) => s.rosters);
  const loading = useRosterStore((s) => s.loading);
  const error = useRosterStore((s) => s.error);
  const fetchRosters = useRosterStore((s) => s.fetchRosters);
  const fetchPlayers = usePlayerStore((s) => s.fetchPlayers);
  const setExpModal = useExperienceStore((s) => s.setExpModal);

  useEffect(() => {
    void fetchRosters();
    void fetchPlayers();
  }, [fetchRosters, fetchPlayers]);

  const open = useRecordOpener("roster", rosters);
  const items: ListRoster[] = useMemo(() => rosters.map((r) => ({ ...r, handleClick: open })), [rosters, open]);

  if (loading || error) return <StoreState loading={loading} error={error} />;

  return (
    <ItemList title="Rosters" items={items} listItem={RosterListItem}>
      <MenuButton icon={<CirclePlus size={20} />} onClick={() => setExpModal("newRoster")}>
        Create New Roster
      </MenuButton>
    </ItemList>
  );
}
