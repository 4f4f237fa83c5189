import { UiIcon } from "./icons";

export interface IconButtonProps {
  uiIcon?: string;
  size?: number | string;
  isSelected?: boolean;
  clickHandler?: () => void;
  /** Name for assistive technology; the picture alone carries no text. */
  label?: string;
}

export function IconButton({ uiIcon = "", size = "40", isSelected = false, clickHandler, label }: IconButtonProps) {
  return (
    <button
      type="button"
      aria-label={label ?? (uiIcon || "button")}
      aria-pressed={isSelected || undefined}
      onClick={clickHandler}
      className={
        "inline-flex min-h-10 min-w-10 shrink-0 items-center justify-center rounded-full bg-slate-900 p-2 text-slate-100 " +
        "transition-colors duration-150 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400 " +
        (isSelected ? "ring-2 ring-sky-400 text-white" : "ring-1 ring-slate-600/60 hover:bg-slate-700 hover:ring-slate-400")
      }
    >
      <UiIcon name={uiIcon} size={Number(size) || 40} />
    </button>
  );
}
