import { useMemo, type MouseEvent } from "react";
import "../../ui/slideTypography.css";
import { useGameStore } from "../../data";
import { useImageSource } from "../../images/useImageSource";
import { slideColors } from "./colors";
import { FULL_FRAME_SHAPE } from "./DisplayTable";
import { ImageLayers } from "./ImageLayers";
import { slideMarkdownRenderer } from "../../ui/slideMarkdown";
import { framePadding, gameMedia, mediaSettings } from "./media";
import { displayAt } from "./ranking";

export interface DisplaySlideProps {
  /** The game's snowflake. */
  game?: string;
  /** The display whose Markdown text is shown. */
  displayIndex?: number;
  /** The full-window look of the frame. */
  isFullScreen?: boolean;
}

const DEFAULT_BODY_FONT = "Arial, sans-serif";
// More text than the largest screen shows at the slide's sizes; a longer stored text (another
// program's) is cut here rather than laid out whole.
export const MOST_SLIDE_CHARACTERS = 200_000;

// A board never leaves its slide: a link's click (relative addresses included) goes nowhere.
function stayOnSlide(event: MouseEvent<HTMLElement>) {
  if (event.target instanceof Element && event.target.closest("a")) event.preventDefault();
}

/** A display's Markdown text over the game's background and logo. */
export function DisplaySlide({ game, displayIndex = 0, isFullScreen = false }: DisplaySlideProps) {
  const record = useGameStore((s) => (game === undefined ? undefined : s.games.find((g) => g.snowflake === game)));
  const display = displayAt(record?.data?.displays, displayIndex);
  const stored = typeof display?.markdown === "string" ? display.markdown : "";
  const markdown = stored.length > MOST_SLIDE_CHARACTERS ? stored.slice(0, MOST_SLIDE_CHARACTERS) : stored;
  const html = useMemo(() => slideMarkdownRenderer.render(markdown), [markdown]);

  const media = gameMedia(record?.data);
  const settings = mediaSettings(media);
  const backgroundSrc = useImageSource(display?.backgroundImage || media.backgroundImage, "backgroundImage");
  const logoSrc = useImageSource(media.logoImage, "logoImage");

  const colors = record ? slideColors(record) : { background: "black", text: undefined };
  const fonts = record?.data?.fonts;
  const fontFamily = fonts && Object.hasOwn(fonts, "body") ? fonts.body : DEFAULT_BODY_FONT;

  return (
    <div data-display-slide={game ?? ""} className="relative h-full w-full rounded-md" style={{ backgroundColor: colors.background }}>
      <ImageLayers backgroundSrc={backgroundSrc} logoSrc={logoSrc} settings={settings} rounded />
      {/* Centred while it fits; a slide taller or wider than the box starts at its top and left
          (safe alignment), and long words wrap rather than widen it. */}
      <div
        className="relative z-10 flex h-full w-full flex-col overflow-hidden [align-items:safe_center] [justify-content:safe_center]"
        style={framePadding(record)}
      >
        <div className="primary-mixin max-w-full" data-augmented-ui={isFullScreen ? FULL_FRAME_SHAPE : ""}>
          <div
            data-slide-container="true"
            className="w-full max-w-none overflow-hidden"
            style={{ color: colors.text, fontFamily }}
            onClick={stayOnSlide}
            onAuxClick={stayOnSlide}
            dangerouslySetInnerHTML={{ __html: html }}
          />
        </div>
      </div>
    </div>
  );
}
