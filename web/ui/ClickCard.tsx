import type { ReactNode } from "react";
import { cardClass } from "./CardFooter";

/** A card that opens its record on a press or on Enter / Space. */
export function ClickCard({ onPress, children, label }: { onPress: () => void; children: ReactNode; label?: string }) {
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={label}
      onClick={onPress}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          onPress();
        }
      }}
      className={cardClass}
    >
      {children}
    </div>
  );
}
