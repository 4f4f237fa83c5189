import { useExperienceStore } from "../../data";
import { CaptionedIconButton } from "../../ui/IconButton";

const entries = [
  { label: "Games", icon: "game", view: "home" },
  { label: "Players", icon: "person", view: "players" },
  { label: "Rosters", icon: "roster", view: "rosters" },
] as const;

export function NavBar({ view }: { view: string }) {
  const setExpView = useExperienceStore((s) => s.setExpView);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);

  return (
    <nav className="flex min-w-20 flex-col items-center gap-5 border-r border-slate-700 bg-slate-900/70 pt-6">
      {entries.map((e) => {
        const open = () => {
          setExpView(e.view);
          setExpSelected({});
        };
        return <CaptionedIconButton key={e.view} uiIcon={e.icon} size={40} isSelected={view === e.view} label={e.label} onPress={open} />;
      })}
    </nav>
  );
}
