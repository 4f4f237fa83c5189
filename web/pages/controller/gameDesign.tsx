import type { ReactNode } from "react";
import type { ExpSubView } from "../../data";
import { FormGameDisplayConfig } from "../../features/game-design/FormGameDisplayConfig";
import { FormGameLayout } from "../../features/game-design/FormGameLayout";
import { FormGameMechanics } from "../../features/game-design/FormGameMechanics";
import { FormGameMedia } from "../../features/game-design/FormGameMedia";
import { FormGameStyles } from "../../features/game-design/FormGameStyles";

/**
 * The game view's design bodies by the navigation store's subView: every tab but Launch, and
 * the display configuration a card's Edit opens. The forms read the selection themselves.
 */
export const gameDesignBodies: Record<Exclude<ExpSubView, "main">, () => ReactNode> = {
  styles: () => <FormGameStyles />,
  media: () => <FormGameMedia />,
  layout: () => <FormGameLayout />,
  mechanics: () => <FormGameMechanics />,
  displayConfig: () => <FormGameDisplayConfig />,
};
