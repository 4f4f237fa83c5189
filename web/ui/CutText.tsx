import type { ElementType } from "react";

/**
 * A record's text that may be far longer than its place: cut with an ellipsis after one line (or
 * after `lines` lines), the whole text in the tooltip. Unbroken runs wrap anywhere instead of
 * pushing the card wider.
 */
export function CutText({
  text,
  lines = 1,
  as: Tag = "span",
  className = "",
}: {
  text: string | null | undefined;
  lines?: 1 | 2 | 3;
  as?: ElementType;
  className?: string;
}) {
  const cut = lines === 1 ? "truncate" : lines === 2 ? "line-clamp-2 [overflow-wrap:anywhere]" : "line-clamp-3 [overflow-wrap:anywhere]";
  return (
    <Tag className={`min-w-0 ${cut} ${className}`} title={text ?? undefined}>
      {text}
    </Tag>
  );
}
