// Class names are written out in full so that the utility CSS build finds and keeps them.
export const badgeColorClasses = {
  red: "bg-red-500/50",
  blue: "bg-blue-500/50",
  green: "bg-green-500/50",
  yellow: "bg-yellow-500/50",
  purple: "bg-purple-500/50",
  pink: "bg-pink-500/50",
  gray: "bg-gray-500/50",
  indigo: "bg-indigo-500/50",
  slate: "bg-slate-500/50",
  orange: "bg-orange-500/50",
  teal: "bg-teal-500/50",
  cyan: "bg-cyan-500/50",
  lime: "bg-lime-500/50",
  emerald: "bg-emerald-500/50",
  rose: "bg-rose-500/50",
  fuchsia: "bg-fuchsia-500/50",
  violet: "bg-violet-500/50",
  amber: "bg-amber-500/50",
  stone: "bg-stone-500/50",
  zinc: "bg-zinc-500/50",
  neutral: "bg-neutral-500/50",
  sky: "bg-sky-500/50",
} as const;

// Red heads the list but the index below never reaches 0: red stays reserved for errors.
const cardColors = ["red", "blue", "gray", "yellow", "purple", "pink", "green", "orange", "teal", "indigo", "slate"] as const;

/** A stable card colour for a text. */
export function rosterColorClass(text: string | null | undefined): string {
  let sum = 0;
  // Per character; a character outside the BMP counts with its first UTF-16 unit.
  for (const ch of text ?? "") sum += ch.charCodeAt(0);
  const name = cardColors[(sum % 10) + 1] as keyof typeof badgeColorClasses;
  return badgeColorClasses[name] ?? badgeColorClasses.slate;
}
