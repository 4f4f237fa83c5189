// Colour texts of the styles tab and its picker.

export interface Rgba {
  r: number;
  g: number;
  b: number;
  /** 0 (transparent) to 1 (opaque). */
  a: number;
}

const clampByte = (n: number) => Math.min(255, Math.max(0, Math.round(n)));
const clampAlpha = (n: number) => Math.min(1, Math.max(0, n));

/**
 * A colour text as red, green, blue and alpha: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (the "#"
 * may be left out), "rgb(...)", "rgba(...)" and "transparent"; null for anything else.
 */
export function parseColor(text: string | null | undefined): Rgba | null {
  const t = (text ?? "").trim().toLowerCase();
  if (t === "transparent") return { r: 0, g: 0, b: 0, a: 0 };
  const hex = /^#?([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(t);
  if (hex) {
    let digits = hex[1];
    if (digits.length <= 4) digits = [...digits].map((d) => d + d).join("");
    const byte = (i: number) => Number.parseInt(digits.slice(i, i + 2), 16);
    return { r: byte(0), g: byte(2), b: byte(4), a: digits.length === 8 ? byte(6) / 255 : 1 };
  }
  const fn = /^rgba?\(\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*(?:[,/]\s*([\d.]+%?)\s*)?\)$/.exec(t);
  if (fn) {
    const alpha = fn[4] === undefined ? 1 : fn[4].endsWith("%") ? Number.parseFloat(fn[4]) / 100 : Number(fn[4]);
    const parts = [fn[1], fn[2], fn[3]].map(Number);
    if (parts.some((n) => !Number.isFinite(n)) || !Number.isFinite(alpha)) return null;
    return { r: clampByte(parts[0]), g: clampByte(parts[1]), b: clampByte(parts[2]), a: clampAlpha(alpha) };
  }
  return null;
}

const hex2 = (n: number) => clampByte(n).toString(16).padStart(2, "0");

/** "#" and six lower-case hexadecimal digits; alpha is not carried. */
export function hexOf({ r, g, b }: Rgba): string {
  return `#${hex2(r)}${hex2(g)}${hex2(b)}`;
}

/** What the picker reports: the hex text, or "transparent" for a fully transparent black. */
export function reportedColor(color: Rgba): string {
  if (color.a === 0 && clampByte(color.r) === 0 && clampByte(color.g) === 0 && clampByte(color.b) === 0) return "transparent";
  return hexOf(color);
}

export const colorPresets = ["#000000", "#ffffff", "#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ff00ff", "#00ffff", "#808080", "#ffa500"] as const;
