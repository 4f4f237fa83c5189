import * as Popover from "@radix-ui/react-popover";
import { Palette } from "lucide-react";
import { useState, type ChangeEvent } from "react";
import { RgbaColorPicker } from "react-colorful";
import { colorPresets, hexOf, parseColor, reportedColor, type Rgba } from "./colorText";

export interface ColorPickerProps {
  /** The colour the picker starts at. */
  color: string;
  /** Called with "#rrggbb" (lower case), or "transparent" for a fully transparent black. */
  setColor(color: string): void;
  /** Names the button for assistive technology ("Background Color"). */
  label?: string;
}

const panelStyle = {
  background: "#1e293b",
  borderRadius: "8px",
  border: "1px solid #475569",
  font: "inherit",
} as const;

const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

/**
 * The colour button of a colour field and its drop-down picker. A popover, not a menu: its
 * fields take typing (a menu's typeahead would swallow the keys) and clicks inside keep it open.
 */
export function ColorPicker({ color, setColor, label }: ColorPickerProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="inline-flex shrink-0 rounded-lg bg-black p-1">
      <Popover.Root open={open} onOpenChange={setOpen}>
        <Popover.Trigger
          aria-label={label ? `Pick ${label}` : "Pick a colour"}
          className="inline-flex h-9 w-9 items-center justify-center rounded-md bg-sky-700 text-white transition hover:bg-sky-800 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-200"
        >
          <Palette size={20} aria-hidden="true" />
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            side="bottom"
            align="end"
            sideOffset={6}
            collisionPadding={8}
            className="z-[200] min-w-[250px] rounded-lg shadow-2xl"
            aria-label={label ? `${label} picker` : "Colour picker"}
          >
            {open && <PickerPanel start={color} setColor={setColor} />}
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
    </div>
  );
}

const fieldClass =
  "w-full rounded-md border border-slate-500 bg-slate-800 px-2 py-1 text-sm text-slate-50 outline-none focus:border-sky-400 focus:ring-1 focus:ring-sky-400/50";

/** The picker itself: area and sliders, hex and RGBA fields, the presets. Built when opened. */
export function PickerPanel({ start, setColor }: { start: string; setColor(color: string): void }) {
  const [rgba, setRgba] = useState<Rgba>(() => parseColor(start) ?? BLACK);
  const [hexText, setHexText] = useState(() => hexOf(rgba));

  const pick = (next: Rgba, fromHexField = false) => {
    setRgba(next);
    if (!fromHexField) setHexText(hexOf(next));
    setColor(reportedColor(next));
  };

  const onHex = (e: ChangeEvent<HTMLInputElement>) => {
    const typed = e.target.value;
    setHexText(typed);
    const t = typed.trim();
    const parsed = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.test(t) ? parseColor(t) : null;
    if (parsed) pick({ ...parsed, a: rgba.a }, true);
  };

  // A channel field being edited shows what is typed, empty included; each value that reads as
  // a number picks at once (clamped), and leaving the field settles it on the picked value.
  const [drafts, setDrafts] = useState<Partial<Record<keyof Rgba, string>>>({});
  const onChannel = (channel: keyof Rgba) => (e: ChangeEvent<HTMLInputElement>) => {
    const typed = e.target.value;
    setDrafts((d) => ({ ...d, [channel]: typed }));
    const n = Number(typed);
    if (typed.trim() === "" || !Number.isFinite(n)) return;
    const max = channel === "a" ? 1 : 255;
    pick({ ...rgba, [channel]: Math.min(max, Math.max(0, channel === "a" ? n : Math.round(n))) });
  };
  const settle = (channel: keyof Rgba) => () => setDrafts((d) => ({ ...d, [channel]: undefined }));
  const channelText = (channel: keyof Rgba) => drafts[channel] ?? String(channel === "a" ? Math.round(rgba.a * 100) / 100 : Math.round(rgba[channel]));

  return (
    <div style={panelStyle} className="flex w-[260px] flex-col gap-3 p-3 text-slate-100">
      <RgbaColorPicker color={rgba} onChange={(c) => pick(c)} style={{ width: "100%", height: 170 }} />
      <label className="flex flex-col gap-1 text-xs text-slate-300">
        Hex
        <input aria-label="Hex" value={hexText} onChange={onHex} spellCheck={false} autoComplete="off" className={fieldClass} />
      </label>
      <div className="grid grid-cols-4 gap-2">
        {(["r", "g", "b", "a"] as const).map((channel) => (
          <label key={channel} className="flex min-w-0 flex-col gap-1 text-xs uppercase text-slate-300">
            {channel}
            <input
              aria-label={channel.toUpperCase()}
              // Text, not a number field: a number field reports "" for a half-typed "0." and
              // would wipe it.
              type="text"
              inputMode="decimal"
              autoComplete="off"
              spellCheck={false}
              value={channelText(channel)}
              onChange={onChannel(channel)}
              onBlur={settle(channel)}
              className={`${fieldClass} px-1 text-center tabular-nums`}
            />
          </label>
        ))}
      </div>
      {/* Two rows of five: each swatch a comfortable target (at least 24 px either way). */}
      <div className="grid grid-cols-5 gap-2" role="group" aria-label="Preset colours">
        {colorPresets.map((preset) => (
          <button
            key={preset}
            type="button"
            title={preset}
            aria-label={preset}
            onClick={() => pick({ ...(parseColor(preset) as Rgba), a: 1 })}
            className="h-7 w-full rounded-md ring-1 ring-slate-500 transition hover:scale-105 hover:ring-sky-300 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300"
            style={{ background: preset }}
          />
        ))}
      </div>
    </div>
  );
}
