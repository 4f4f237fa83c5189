import { useExperienceStore } from "../../data";
import { IconButton } from "../../ui/IconButton";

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
        const selected = view === e.view;
        return (
          // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions -- keys reach the button inside; this adds its caption's clicks
          <div
            key={e.view}
            onClick={open}
            className={`group flex cursor-pointer flex-col items-center gap-1 ${selected ? "text-sky-300" : "text-slate-300 hover:text-white"}`}
          >
            <IconButton uiIcon={e.icon} size={40} isSelected={selected} label={e.label} />
            <span className="text-xs font-semibold tracking-wide">{e.label}</span>
          </div>
        );
      })}
    </nav>
  );
}
