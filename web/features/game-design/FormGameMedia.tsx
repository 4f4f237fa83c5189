import { ChevronDown } from "lucide-react";
import { useId, useState } from "react";
import { removeImageFile, uploadImageFile } from "../../images/imageFiles";
import { DesignFrame, FieldError, FieldLabel, SectionHeading } from "./DesignFrame";
import { ImageBox, pendingRemovals, useImagePreview } from "./ImageBox";
import { noticesFor, SAVED_IN_PLACE, storedProblems } from "./notices";
import { storedIdentityRecord, type DesignSave } from "./saveFlow";
import { mediaSchema } from "./schemas";
import { soundMedia } from "./soundParts";
import { useDesignForm, type DesignForm } from "./useDesignForm";
import { objectOf } from "./workingCopy";

export const logoPositions = [
  { value: "top left", label: "Top Left" },
  { value: "top center", label: "Top Center" },
  { value: "top right", label: "Top Right" },
  { value: "left", label: "Left" },
  { value: "center", label: "Center" },
  { value: "right", label: "Right" },
  { value: "bottom left", label: "Bottom Left" },
  { value: "bottom center", label: "Bottom Center" },
  { value: "bottom right", label: "Bottom Right" },
] as const;

type ImageField = "backgroundImage" | "logoImage";

const sliders = {
  backgroundImageOpacity: { label: "Background Image Opacity", max: 100, fallback: 100 },
  logoImageOpacity: { label: "Logo Image Opacity", max: 100, fallback: 100 },
  logoImageHorizontalOffset: { label: "Logo Image Horizontal Offset", max: 50, fallback: 0 },
  logoImageVerticalOffset: { label: "Logo Image Vertical Offset", max: 50, fallback: 0 },
  logoImageScale: { label: "Logo Image Scale", max: 50, fallback: 25 },
} as const;
type SliderKey = keyof typeof sliders;

const mediaPath = (key: string) => `data.media.${key}`;
const SHOWN = new Set([...Object.keys(sliders), "logoImagePosition", "backgroundImage", "logoImage"].map(mediaPath));

/** A slider's or the list's text as it is stored: counts as base-10 whole numbers. */
export function mediaValue(path: string, value: unknown): unknown {
  return /Opacity|Scale|Offset/.test(path) ? Number.parseInt(String(value), 10) : value;
}

function mediaSave(removed: readonly string[]): DesignSave {
  return {
    schema: mediaSchema,
    merge: (stored, working) => ({ ...stored, media: objectOf<Record<string, unknown>>(working.data.media) }),
    record: storedIdentityRecord,
    logStoreError: true,
    successLog: "Update successful, closing form...",
    async afterSave(saved) {
      const media = objectOf<Record<string, unknown>>(saved.data?.media);
      for (const file of pendingRemovals(removed, [media.backgroundImage, media.logoImage])) {
        await removeImageFile(file, "media", "");
      }
    },
  };
}

function Slider({ form, field }: { form: DesignForm; field: SliderKey }) {
  const id = useId();
  const { label, max, fallback } = sliders[field];
  const stored = objectOf<Record<string, unknown>>(form.working.data.media)[field];
  // A stored 0 stays 0; only a missing or unreadable value takes the default.
  const read = typeof stored === "number" || (typeof stored === "string" && stored.trim() !== "") ? Number(stored) : Number.NaN;
  const shown = Number.isFinite(read) ? read : fallback;
  const path = mediaPath(field);
  return (
    <div className="my-3">
      <FieldLabel htmlFor={id}>{`${label} (${shown}%)`}</FieldLabel>
      <input
        id={id}
        type="range"
        name={path}
        min={0}
        max={max}
        step={1}
        value={shown}
        onChange={(e) => form.write(path, mediaValue(path, e.target.value))}
        className={
          "h-1.5 w-full cursor-pointer appearance-none rounded-full bg-slate-600 accent-sky-500 outline-none focus-visible:ring-2 focus-visible:ring-sky-400/50 " +
          "[&::-webkit-slider-thumb]:h-5 [&::-webkit-slider-thumb]:w-5 [&::-webkit-slider-thumb]:appearance-none [&::-webkit-slider-thumb]:rounded-full " +
          "[&::-webkit-slider-thumb]:bg-sky-400 [&::-webkit-slider-thumb]:shadow [&::-webkit-slider-thumb]:ring-2 [&::-webkit-slider-thumb]:ring-slate-900 " +
          "[&::-moz-range-thumb]:h-5 [&::-moz-range-thumb]:w-5 [&::-moz-range-thumb]:rounded-full [&::-moz-range-thumb]:bg-sky-400"
        }
      />
      <FieldError message={form.errors[path]} />
    </div>
  );
}

function useMediaImage(form: DesignForm, field: ImageField, removed: string[], setRemoved: (r: string[]) => void) {
  const value = objectOf<Record<string, unknown>>(form.working.data.media)[field];
  const src = useImagePreview(
    value,
    "mediaPreview",
    () => console.log(`No ${field} found, clearing src`),
    (failure) => console.error("FormGameMedia: Error loading image:", failure),
  );
  const snowflake = form.stored?.snowflake ?? form.working.snowflake;
  return {
    src,
    onPick: async (file: File) => {
      const ref = await uploadImageFile(file, "bg_", snowflake, "dataUrl", "media");
      if (ref !== undefined) form.write(mediaPath(field), ref);
    },
    onRemove: () => {
      if (typeof value === "string" && value !== "") setRemoved([...removed, value]);
      form.write(mediaPath(field), "");
    },
  };
}

interface MediaImageFieldProps {
  form: DesignForm;
  field: ImageField;
  label: string;
  image: ReturnType<typeof useMediaImage>;
  alt: string;
  emptyText: string;
}

function MediaImageField({ form, field, label, image, alt, emptyText }: MediaImageFieldProps) {
  return (
    <div className="my-3">
      <FieldLabel>{label}</FieldLabel>
      <ImageBox
        name={mediaPath(field)}
        fieldName={field}
        src={image.src}
        alt={alt}
        emptyText={emptyText}
        onPick={image.onPick}
        onRemove={image.onRemove}
        logPrefix="FormGameMedia: "
      />
      <FieldError message={form.errors[mediaPath(field)]} />
    </div>
  );
}

export function FormGameMedia({ onSuccess }: { onSuccess?: () => void } = {}) {
  const form = useDesignForm(true, onSuccess, soundMedia);
  const { working } = form;
  const notices = noticesFor(storedProblems(form.stored), { media: SAVED_IN_PLACE });
  const [removed, setRemoved] = useState<string[]>([]);
  const background = useMediaImage(form, "backgroundImage", removed, setRemoved);
  const logo = useMediaImage(form, "logoImage", removed, setRemoved);
  const positionId = useId();
  const position = objectOf<Record<string, unknown>>(working.data.media).logoImagePosition;

  return (
    <DesignFrame
      heading={`${form.stored?.name ?? working.name ?? ""} Media`}
      working={working}
      message={form.errors.name}
      notices={notices}
      onSave={() => void form.save(mediaSave(removed), SHOWN)}
    >
      <SectionHeading>Branding &amp; Game Default Media</SectionHeading>
      <MediaImageField
        form={form}
        field="backgroundImage"
        label="Background Image"
        image={background}
        alt="Background preview"
        emptyText="Click to upload a background image"
      />
      <Slider form={form} field="backgroundImageOpacity" />
      <MediaImageField form={form} field="logoImage" label="Logo Image" image={logo} alt="Logo preview" emptyText="Click to upload logo image" />
      <Slider form={form} field="logoImageOpacity" />
      <div className="my-3">
        <FieldLabel htmlFor={positionId}>Logo Image Position</FieldLabel>
        <div className="relative">
          <select
            id={positionId}
            name={mediaPath("logoImagePosition")}
            value={typeof position === "string" && position !== "" ? position : "center"}
            onChange={(e) => form.write(mediaPath("logoImagePosition"), mediaValue("logoImagePosition", e.target.value))}
            className="w-full appearance-none rounded-lg border border-slate-500 bg-slate-800 py-2 pl-3 pr-10 text-slate-50 outline-none transition hover:border-slate-400 focus:border-sky-400 focus:ring-2 focus:ring-sky-400/40"
          >
            {logoPositions.map((p) => (
              <option key={p.value} value={p.value}>
                {p.label}
              </option>
            ))}
          </select>
          <ChevronDown size={18} aria-hidden="true" className="pointer-events-none absolute right-3 top-1/2 -translate-y-1/2 text-slate-300" />
        </div>
        <FieldError message={form.errors[mediaPath("logoImagePosition")]} />
      </div>
      <Slider form={form} field="logoImageHorizontalOffset" />
      <Slider form={form} field="logoImageVerticalOffset" />
      <Slider form={form} field="logoImageScale" />
    </DesignFrame>
  );
}
