import { useEffect } from "react";
import { useGameStore } from "../../data";
import { wantTheme } from "./themeLinks";
import { themeById } from "../../ui/themeTable";

export interface ThemeLoaderProps {
  /** The game's snowflake; none wears no theme. */
  game?: string;
}

/** Puts the style sheet of the game's theme into the page while it is shown. Renders nothing. */
export function ThemeLoader({ game }: ThemeLoaderProps) {
  const path = useGameStore((s) => {
    const record = game === undefined ? undefined : s.games.find((g) => g.snowflake === game);
    return themeById(record?.data?.theme)?.path;
  });

  useEffect(() => {
    if (path === undefined) return;
    return wantTheme(path);
  }, [path]);

  return null;
}
