import type { MediaSettings } from "./media";

export interface ImageLayersProps {
  backgroundSrc: string;
  logoSrc: string;
  settings: MediaSettings;
  /** The frame's corner radius, repeated on both layers. */
  rounded: boolean;
  /** Caps the logo layer at the window's size (full-window tables). */
  capToWindow?: boolean;
}

/** A CSS url() of an image source; quotes and line breaks inside a data URL are escaped. */
export const cssUrl = (src: string) => `url("${src.replace(/["\\\n\r]/g, (c) => encodeURIComponent(c))}")`;

/** The background picture (z-index 1) and the logo (z-index 2) behind a table or slide. */
export function ImageLayers({ backgroundSrc, logoSrc, settings, rounded, capToWindow = false }: ImageLayersProps) {
  const radius = rounded ? "rounded-md" : "";
  return (
    <>
      {backgroundSrc && (
        <div
          data-layer="background"
          className={`pointer-events-none absolute inset-0 z-[1] bg-cover bg-center bg-no-repeat ${radius}`}
          style={{ backgroundImage: cssUrl(backgroundSrc), opacity: settings.backgroundOpacity / 100 }}
        />
      )}
      {logoSrc && (
        <div
          data-layer="logo"
          className={`pointer-events-none absolute inset-0 z-[2] bg-no-repeat ${radius}`}
          style={{
            backgroundImage: cssUrl(logoSrc),
            backgroundPosition: settings.logoPosition,
            backgroundSize: `${settings.logoScale}%`,
            opacity: settings.logoOpacity / 100,
            maxWidth: capToWindow ? "100vw" : "100%",
            maxHeight: capToWindow ? "100vh" : "100%",
          }}
        />
      )}
    </>
  );
}
