/** What a display page's address asks for (viewer.html?mode=display&game=...&displayIndex=...). */
export interface ViewerQuery {
  /** Only "display" shows a display; anything else is the idle screen. */
  display: boolean;
  /** The game's snowflake; a missing or empty parameter is none. */
  game?: string;
  /** The leading base-10 integer of the parameter; 0 when missing, empty or not a number. */
  displayIndex: number;
}

export function readViewerQuery(search: string): ViewerQuery {
  const params = new URLSearchParams(search);
  const game = params.get("game") || undefined;
  const index = Number.parseInt(params.get("displayIndex") ?? "", 10);
  return { display: params.get("mode") === "display", game, displayIndex: Number.isNaN(index) ? 0 : index };
}
