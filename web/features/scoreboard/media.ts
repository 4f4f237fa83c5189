// How a game's media and padding settings read, as the table and the slide share them.
// A missing or null setting takes its default; a stored 0 stays 0.
import type { Game, GameData, PaddingFrame } from "../../data";

export type LogoPosition = string;

/** The `media` object of a game's data, as the Media tab writes it. */
export interface GameMedia {
  backgroundImage?: string | null;
  backgroundImageOpacity?: number | string | null;
  logoImage?: string | null;
  logoImageOpacity?: number | string | null;
  logoImageScale?: number | string | null;
  logoImagePosition?: LogoPosition | null;
  logoImageHorizontalOffset?: number | string | null;
  logoImageVerticalOffset?: number | string | null;
}

export interface MediaSettings {
  backgroundOpacity: number;
  logoOpacity: number;
  logoScale: number;
  logoPosition: string;
}

/** A stored number (forms may keep it as text); `fallback` only when missing or unreadable. */
function setting(value: unknown, fallback: number): number {
  if (value === null || value === undefined || value === "") return fallback;
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : fallback;
}

const clamp = (n: number) => Math.min(100, Math.max(0, n));

/**
 * A CSS background-position for the logo. "center" adds the offsets to 50% 50% unclamped;
 * any other text is read word by word ("left"/"center"/"right" horizontal, "top"/"bottom"
 * vertical) and the result, offsets added, is clamped to 0..100.
 */
export function logoPosition(position: string | null | undefined, horizontalOffset: unknown = 0, verticalOffset: unknown = 0): string {
  const dx = setting(horizontalOffset, 0);
  const dy = setting(verticalOffset, 0);
  const text = position ?? "center";
  if (text === "center") return `${50 + dx}% ${50 + dy}%`;
  let x = 50;
  let y = 50;
  for (const word of text.split(" ")) {
    if (word === "left") x = 0;
    else if (word === "center") x = 50;
    else if (word === "right") x = 100;
    else if (word === "top") y = 0;
    else if (word === "bottom") y = 100;
  }
  return `${clamp(x + dx)}% ${clamp(y + dy)}%`;
}

export function gameMedia(data: GameData | null | undefined): GameMedia {
  return data?.media ?? {};
}

export function mediaSettings(media: GameMedia): MediaSettings {
  return {
    backgroundOpacity: setting(media.backgroundImageOpacity, 100),
    logoOpacity: setting(media.logoImageOpacity, 100),
    logoScale: setting(media.logoImageScale, 25),
    logoPosition: logoPosition(media.logoImagePosition, media.logoImageHorizontalOffset, media.logoImageVerticalOffset),
  };
}

/**
 * The game's padding frame as CSS lengths: top and bottom in vh, left and right in vw. The
 * Layout tab stores numbers as text; a missing or unreadable side gets no padding.
 */
export function framePadding(game: Game | undefined) {
  const frame: PaddingFrame = game?.data?.placement?.paddingFrame ?? {};
  const side = (value: unknown, unit: "vh" | "vw") => {
    const n = setting(value, 0);
    return n === 0 ? undefined : `${n}${unit}`;
  };
  return {
    paddingTop: side(frame.top, "vh"),
    paddingBottom: side(frame.bottom, "vh"),
    paddingLeft: side(frame.left, "vw"),
    paddingRight: side(frame.right, "vw"),
  };
}
