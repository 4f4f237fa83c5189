// High-score tables, Markdown slides and themes: what display windows show, and what the
// controller's previews, full-screen dialog and /display route draw.
export { DisplayTable, type DisplayTableProps } from "./DisplayTable";
export { DisplayTableAvatar, type DisplayTableAvatarProps } from "./DisplayTableAvatar";
export { DisplaySlide, type DisplaySlideProps } from "./DisplaySlide";
export { ThemeLoader, type ThemeLoaderProps } from "./ThemeLoader";
export type { DisplayTableWrapperProps } from "./DisplayTableWrapper";
export { themeTable, themeById, type ThemeDefinition, type ThemeColors, type ThemeFonts } from "./themeTable";
export { logoPosition, mediaSettings, gameMedia, type GameMedia, type LogoPosition, type MediaSettings } from "./media";
export { tableColors, slideColors, type TableColors } from "./colors";
export { buildDisplayRows, shownUnits, sortUnitOf, rowsShown, displayAt, DELETED_PLAYER, type DisplayTableRow, type RankingInput } from "./ranking";
export { createSlideMarkdownRenderer, slideMarkdownRenderer } from "./markdown";
export { readViewerQuery, type ViewerQuery } from "./viewerQuery";
export { ViewDisplay } from "./ViewDisplay";
