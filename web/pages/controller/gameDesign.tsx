import type { ReactNode } from "react";
import type { ExpSubView } from "../../data";

/**
 * The game view's design bodies by the navigation store's subView: every tab but Launch, and
 * the display configuration a card's Edit opens. The forms read the selection themselves.
 */
export const gameDesignBodies: Record<Exclude<ExpSubView, "main">, () => ReactNode> = {
  styles: () => null,
  media: () => null,
  layout: () => null,
  mechanics: () => null,
  displayConfig: () => null,
};
