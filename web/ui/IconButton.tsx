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

export interface CaptionedIconButtonProps {
  uiIcon: string;
  size: number;
  isSelected: boolean;
  /** The caption under the button, and the button's name. */
  label: string;
  onPress: () => void;
  /** Marks for whoever finds the entry (a test, a style), as `data-*` attributes. */
  marks?: Record<`data-${string}`, string>;
}

/** An entry of a side column: an icon button with its caption under it, the caption pressable too. */
export function CaptionedIconButton({ uiIcon, size, isSelected, label, onPress, marks }: CaptionedIconButtonProps) {
  return (
    // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions -- keys reach the button inside; this adds its caption's clicks
    <div
      {...marks}
      onClick={onPress}
      className={`flex cursor-pointer flex-col items-center gap-1 ${isSelected ? "text-sky-300" : "text-slate-300 hover:text-white"}`}
    >
      <IconButton uiIcon={uiIcon} size={size} isSelected={isSelected} label={label} />
      <span className="text-xs font-semibold tracking-wide">{label}</span>
    </div>
  );
}
