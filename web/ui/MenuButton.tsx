import type { ReactNode } from "react";

export interface MenuButtonProps {
  children: ReactNode;
  icon?: ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  type?: "button" | "submit";
}

/**
 * The raised pill button of a button row. It is a plain button: it runs its action and opens no
 * menu, so assistive technology is told nothing else.
 */
export function MenuButton({ children, icon, onClick, disabled = false, type = "button" }: MenuButtonProps) {
  return (
    <button
      type={type}
      onClick={onClick}
      disabled={disabled}
      className={
        "inline-flex h-10 items-center gap-2 rounded-full bg-slate-900 px-5 font-semibold text-slate-100 shadow-md ring-1 ring-slate-600 " +
        "transition hover:bg-sky-700 hover:ring-sky-400 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400 " +
        "disabled:cursor-not-allowed disabled:opacity-50"
      }
    >
      {icon}
      <span>{children}</span>
    </button>
  );
}
