import { Upload, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { getImageSrc, type ImageReader } from "../../images/imageFiles";

export interface ImageBoxProps {
  /** The field's path: names the hidden chooser. */
  name: string;
  /** The field's name on the remove button ("backgroundImage", "logoImage", "titleImage"). */
  fieldName: string;
  /** The resolved preview source; empty for none. */
  src: string;
  alt: string;
  emptyText: string;
  onPick(file: File): Promise<void> | void;
  onRemove(): void;
  /** Logged when the preview image loads or fails (the media tab's lines). */
  logPrefix?: string;
}

const blueButton =
  "inline-flex items-center gap-2 rounded-lg bg-sky-700 px-4 py-2 text-sm font-semibold text-white shadow transition hover:bg-sky-800 " +
  "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300";

/** A dashed box with the picture and its Remove and Replace buttons, or the invitation to choose one. */
export function ImageBox({ name, fieldName, src, alt, emptyText, onPick, onRemove, logPrefix }: ImageBoxProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const open = () => chooser.current?.click();
  return (
    <div className="w-full max-w-[320px] rounded-xl border-2 border-dashed border-slate-500 bg-slate-800/50 p-3">
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        name={name}
        className="hidden"
        data-testid={`chooser-${fieldName}`}
        onChange={(e) => {
          const file = e.target.files?.[0];
          if (file) void onPick(file);
        }}
      />
      {src ? (
        <div className="flex flex-col items-center gap-3">
          <div className="relative w-full">
            <img
              src={src}
              alt={alt}
              className="h-32 max-h-32 w-full max-w-[320px] rounded-lg object-cover"
              onLoad={() => logPrefix && console.log(`${logPrefix}Image loaded successfully:`, src.slice(0, 64))}
              onError={() => logPrefix && console.error(`${logPrefix}Image failed to load:`, src.slice(0, 64))}
            />
            <button
              type="button"
              title="Remove image"
              aria-label="Remove image"
              data-name={fieldName}
              onClick={() => {
                onRemove();
                if (chooser.current) chooser.current.value = "";
              }}
              className="absolute -right-2 -top-2 inline-flex h-7 w-7 items-center justify-center rounded-full bg-red-600 text-white shadow ring-2 ring-slate-900 transition hover:bg-red-500"
            >
              <X size={16} aria-hidden="true" />
            </button>
          </div>
          <button type="button" className={blueButton} onClick={open}>
            <Upload size={16} aria-hidden="true" />
            Replace Image
          </button>
        </div>
      ) : (
        <div className="flex flex-col items-center gap-2 py-2 text-center">
          <Upload size={48} className="text-slate-400" aria-hidden="true" />
          <p className="text-sm text-slate-300">{emptyText}</p>
          <button type="button" className={blueButton} onClick={open}>
            Choose Image
          </button>
          <p className="text-xs text-slate-400">Supports JPG, PNG, GIF files</p>
        </div>
      )}
    </div>
  );
}

/**
 * A stored image reference resolved for a preview, again whenever it changes; the empty text
 * while reading, for none, or on a failed read (after the reader's own rule). A late answer for
 * an earlier value is dropped.
 */
export function useImagePreview(value: unknown, reader: ImageReader, onMissing?: () => void, onFailure?: (e: unknown) => void): string {
  const [resolved, setResolved] = useState<{ value: string; src: string } | null>(null);
  const ref = typeof value === "string" ? value : "";
  useEffect(() => {
    if (ref === "") {
      onMissing?.();
      return;
    }
    let live = true;
    getImageSrc(ref, reader).then(
      (src) => live && setResolved({ value: ref, src }),
      (failure) => {
        onFailure?.(failure);
        if (live) setResolved({ value: ref, src: "" });
      },
    );
    return () => {
      live = false;
    };
    // The callbacks only log; a new one each redraw must not read the file again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ref, reader]);
  if (ref === "") return "";
  if (ref.startsWith("data:")) return ref;
  return resolved && resolved.value === ref ? resolved.src : "";
}

/**
 * Files of pictures removed in a tab: deleted only once the tab's save has stored the game
 * without them, so leaving the tab unsaved keeps the stored name pointing at a file that exists.
 */
export function pendingRemovals(removed: readonly string[], stillUsed: readonly unknown[]): string[] {
  const used = new Set(stillUsed.filter((v): v is string => typeof v === "string"));
  return [...new Set(removed)].filter((v) => v !== "" && !v.startsWith("data:") && !used.has(v));
}
