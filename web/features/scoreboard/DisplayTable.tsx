import { useContext, useDeferredValue, useEffect, useMemo, type CSSProperties } from "react";
import { useExperienceStore, useGameStore, usePlayerStore, useScoreStore, type GameUnit } from "../../data";
import { useImageSource } from "../../images/useImageSource";
import { tableColors } from "./colors";
import { DisplayTableAvatar } from "./DisplayTableAvatar";
import { ImageLayers } from "./ImageLayers";
import { framePadding, gameMedia, mediaSettings } from "./media";
import { PlayerRefreshContext } from "./playerRefresh";
import { useKeptRows } from "./keptRanking";
import { DEFAULT_TITLE, displayAt, playerNameIndex, rowsShown, shownUnits } from "./ranking";

export interface DisplayTableProps {
  /** The game's snowflake. */
  game?: string;
  /** The display to show; without one the navigation store's selected display, else 0. */
  displayIndex?: number;
  /** Seconds between score reloads. */
  fetchIntervalSeconds?: number;
  /** The full-window layout (display windows, the full-screen dialog, the /display route). */
  isFullScreen?: boolean;
  /** Rows to show when the display sets none. */
  numberOfScores?: number;
}

export const FULL_FRAME_SHAPE = "tl-rect br-rect tr-clip bl-clip both";
const NBSP = "\u00a0";
const DEFAULT_FONT = "Arial, sans-serif";
const NO_UNITS: readonly GameUnit[] = [];

// A stored display may ask for any number of rows and a game may hold any number of units (other
// programs write the file): a table draws no more than a screen can show.
export const MOST_ROWS_DRAWN = 100;
export const MOST_COLUMNS_DRAWN = 50;
// Texts are drawn on one line and cut with an ellipsis; no screen shows more than this of one.
const MOST_CHARACTERS_DRAWN = 1000;
const drawnText = (text: string) => (text.length > MOST_CHARACTERS_DRAWN ? text.slice(0, MOST_CHARACTERS_DRAWN) : text);

// The name column is three value columns wide; header placeholders keep the same shares.
const NAME_CELL = "flex min-w-0 flex-[3_1_0%] items-center gap-2 py-2 pl-4 text-left font-bold";
const VALUE_CELL = "flex min-w-0 flex-[1_1_0%] items-center justify-center text-center font-bold";
// Each row is a size container: its cells' text is sized by the row's height when rows are short.
const ROW = "flex-row flex min-h-0 w-full flex-[1_1_0%] items-center [container-type:size]";
// A text cut with an ellipsis hides what overflows its box; the box reaches a third of a line
// above and below the line, and a little before its start (without taking room), so that accents
// over capitals, stacked diacritics, descenders and a "J" that reaches back are drawn whole.
const ONE_LINE = "truncate py-[0.35em] -my-[0.35em] pl-[0.15em] -ml-[0.15em]";
// The text's size: the window's share (4 per cent of its shorter side full-window, 2 in a
// preview), or less where a row is too short for it, so that a line with its accents fits the row.
const textSize = (isFullScreen: boolean) => (isFullScreen ? "min(4svw, 4svh, 52cqh)" : "min(2svw, 2svh, 52cqh)");

/** The ranked high-score table of one display of a game, live from the page's stores. */
export function DisplayTable({ game, displayIndex, fetchIntervalSeconds = 60, isFullScreen = false, numberOfScores = 10 }: DisplayTableProps) {
  const games = useGameStore((s) => s.games);
  const players = usePlayerStore((s) => s.players);
  const subSelected = useExperienceStore((s) => s.experience.subSelected);
  const scores = useScoreStore((s) => s.gameScores[game ?? ""]);
  // The list changes in place as scores come and go; its version says when.
  const storedVersion = useScoreStore((s) => s.gameVersions[game ?? ""]);
  // A preview takes a change after the page's urgent work: the controller's own save (and the
  // event every display window waits for) is not held up by the cards redrawing.
  const deferredVersion = useDeferredValue(storedVersion);
  const version = isFullScreen ? storedVersion : deferredVersion;
  const fetchScoresByGame = useScoreStore((s) => s.fetchScoresByGame);

  useEffect(() => {
    const target = game ?? "";
    void fetchScoresByGame(target);
    const timer = setInterval(() => void fetchScoresByGame(target), fetchIntervalSeconds * 1000);
    return () => clearInterval(timer);
  }, [game, fetchIntervalSeconds, fetchScoresByGame]);

  const record = useMemo(() => games.find((g) => g.snowflake === game), [games, game]);
  const index = typeof displayIndex === "number" && !Number.isNaN(displayIndex) ? displayIndex : typeof subSelected === "number" ? subSelected : 0;
  const display = displayAt(record?.data?.displays, index);
  const units = record?.data?.mechanics?.units ?? NO_UNITS;
  const names = useMemo(() => playerNameIndex(players), [players]);
  const rowCount = Math.min(rowsShown(display, numberOfScores), MOST_ROWS_DRAWN);
  const columns = useMemo(() => shownUnits(units, display).slice(0, MOST_COLUMNS_DRAWN), [units, display]);
  // From the page's ranking of this game and display, shared with every table that ranks alike
  // and kept up by each score that comes or goes.
  const rows = useKeptRows(game ?? "", scores, version, units, display, names, rowCount);

  // In a display window, a row of a player the window does not know has the players read again.
  const refresh = useContext(PlayerRefreshContext);
  useEffect(() => {
    const unknown = rows.filter((r) => !names.has(r.snowflake)).map((r) => r.snowflake);
    if (refresh && unknown.length > 0) void refresh.ask(unknown);
  }, [refresh, rows, names]);

  const media = gameMedia(record?.data);
  const settings = mediaSettings(media);
  const logoSrc = useImageSource(media.logoImage, "logoImage");
  const backgroundSrc = useImageSource(display?.backgroundImage || media.backgroundImage, "backgroundImage");
  const titleSrc = useImageSource(display?.titleImage, "titleImage");

  const colors = tableColors(record);
  const fonts = record?.data?.fonts ?? {};
  const fontSize = textSize(isFullScreen);
  const header: CSSProperties = { color: colors.headerText, backgroundColor: colors.headerBackground, fontFamily: fonts.header || DEFAULT_FONT, fontSize };
  const name: CSSProperties = { color: colors.nameText, fontFamily: fonts.player || DEFAULT_FONT, fontSize };
  const value: CSSProperties = { color: colors.valueText, fontFamily: fonts.score || DEFAULT_FONT, fontSize };
  const rowBackground = (position: number) => ({ backgroundColor: position % 2 === 0 ? colors.evenRow : colors.oddRow });
  const showAvatars = display?.showAvatars === true;
  const title = drawnText(display?.title || DEFAULT_TITLE);

  const frame: CSSProperties = isFullScreen
    ? { width: "100vw", height: "100vh", minWidth: "100vw", minHeight: "100vh" }
    : { width: "100%", height: "100%", minWidth: "100%", minHeight: "100%" };
  const container: CSSProperties = isFullScreen
    ? { width: "100vw", height: "100vh", ...framePadding(record) }
    : { width: "100%", height: "100%", backdropFilter: "blur(24px)", WebkitBackdropFilter: "blur(24px)" };

  return (
    <div
      data-display-table={game ?? ""}
      className={`relative flex flex-row items-start justify-center ${isFullScreen ? "" : "rounded-md"}`}
      // Cells scale their text with the window; a line height fixed in pixels would cut descenders.
      style={{ ...frame, lineHeight: 1.2, backgroundColor: colors.frameBackground, color: colors.frameText }}
    >
      <ImageLayers backgroundSrc={backgroundSrc} logoSrc={logoSrc} settings={settings} rounded={!isFullScreen} capToWindow={isFullScreen} />
      {!record ? (
        <div className="z-10 flex h-full w-full items-center justify-center text-center">Table not found</div>
      ) : (
        scores !== undefined && (
          <div data-table-container="true" className="z-10 flex flex-col items-center justify-start overflow-hidden" style={container}>
            <div className="flex-row theme-padding flex h-full w-full">
              <div className="flex h-full w-full flex-col items-center justify-center">
                <div className="primary-mixin flex h-full w-full flex-col overflow-hidden" data-augmented-ui={isFullScreen ? FULL_FRAME_SHAPE : ""}>
                  <div className={ROW} data-row="title">
                    {titleSrc ? (
                      <img src={titleSrc} alt="Title" className="h-full w-full object-contain" />
                    ) : (
                      <div className="flex h-full min-w-0 flex-1 items-center justify-center text-center font-bold" style={header}>
                        <span className={ONE_LINE}>{title}</span>
                      </div>
                    )}
                  </div>
                  {display?.showSubHeaders === true && (
                    <div className={ROW} data-row="sub-header">
                      {showAvatars && (
                        <div className="aspect-square h-full shrink-0" style={header}>
                          {NBSP}
                        </div>
                      )}
                      <div className={`${NAME_CELL} h-full`} style={header}>
                        {NBSP}
                      </div>
                      {columns.map((u) => (
                        <div key={u.id} className={`${VALUE_CELL} h-full px-1`} style={header}>
                          {/* Unit names run wider than values: smaller, and cut rather than run together. */}
                          <span className={ONE_LINE} style={{ fontSize: "0.7em" }}>
                            {u.name}
                          </span>
                        </div>
                      ))}
                    </div>
                  )}
                  {Array.from({ length: rowCount }, (_, position) => {
                    const row = rows[position];
                    if (!row) {
                      return (
                        <div key={`empty-${position}`} className={ROW} data-row="empty" style={rowBackground(position)}>
                          <div className={NAME_CELL} style={name}>
                            {NBSP}
                          </div>
                        </div>
                      );
                    }
                    return (
                      <div key={row.snowflake} className={ROW} data-row="player" data-player={row.snowflake} style={rowBackground(position)}>
                        {showAvatars && <DisplayTableAvatar playerName={row.player} player={row.snowflake} isFullScreen={isFullScreen} />}
                        <div className={NAME_CELL} style={name}>
                          <span className={ONE_LINE}>{drawnText(row.player)}</span>
                        </div>
                        {columns.length === 0 ? (
                          <div className={VALUE_CELL} style={value}>
                            No scores
                          </div>
                        ) : (
                          row.additionalColumns.slice(0, columns.length).map((v, i) => (
                            <div key={columns[i].id} className={VALUE_CELL} style={value}>
                              {v === undefined ? "-" : String(v)}
                            </div>
                          ))
                        )}
                      </div>
                    );
                  })}
                </div>
              </div>
            </div>
          </div>
        )
      )}
    </div>
  );
}
