import { useMemo } from "react";
import "./slide.css";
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

/** A display's Markdown text over the game's background and logo. */
export function DisplaySlide({ game, displayIndex = 0, isFullScreen = false }: DisplaySlideProps) {
  const record = useGameStore((s) => (game === undefined ? undefined : s.games.find((g) => g.snowflake === game)));
  const display = displayAt(record?.data?.displays, displayIndex);
  const markdown = typeof display?.markdown === "string" ? display.markdown : "";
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
      <div className="relative z-10 flex h-full w-full flex-col items-center justify-center" style={framePadding(record)}>
        <div className="primary-mixin" data-augmented-ui={isFullScreen ? FULL_FRAME_SHAPE : ""}>
          <div
            data-slide-container="true"
            className="w-full max-w-none overflow-hidden"
            style={{ color: colors.text, fontFamily }}
            dangerouslySetInnerHTML={{ __html: html }}
          />
        </div>
      </div>
    </div>
  );
}
