import { BadgeIcon } from "./icons";

export interface BadgeProps {
  color?: string;
  id?: unknown;
  text?: string;
  handleClick?: (id?: unknown) => void;
  icon?: string;
  actionIcon?: string;
}

export function Badge({ color = "bg-slate-500/40", id, text = "", handleClick = () => {}, icon, actionIcon }: BadgeProps) {
  const actionable = Boolean(actionIcon);
  const onPress = () => handleClick(id);
  return (
    <span
      role={actionable ? "button" : undefined}
      tabIndex={actionable ? 0 : undefined}
      onClick={onPress}
      onKeyDown={
        actionable
          ? (e) => {
              if (e.key === "Enter" || e.key === " ") {
                e.preventDefault();
                onPress();
              }
            }
          : undefined
      }
      className={
        `inline-flex max-w-full shrink-0 items-center gap-1.5 rounded-full px-3 py-1 text-sm font-medium text-slate-100 ${color} ` +
        (actionable ? "cursor-pointer transition hover:brightness-125 hover:ring-1 hover:ring-slate-200/50" : "")
      }
    >
      <BadgeIcon name={icon} />
      <span className="truncate" style={{ maxWidth: "10vw" }} title={text || undefined}>
        {text}
      </span>
      <BadgeIcon name={actionIcon} />
    </span>
  );
}
