import { useEffect, useState } from "react";
import { getImageSrc, type ImageReader } from "./imageFiles";

/**
 * Resolves a stored image reference for showing, with the reader's own fallback on a failed
 * read. Returns the empty text while a file is being read or when there is nothing to show.
 * An answer for an earlier value is dropped, so a slow read never overwrites a newer picture.
 */
export function useImageSource(value: string | null | undefined, reader: ImageReader): string {
  const [resolved, setResolved] = useState<{ value: string; src: string } | null>(null);
  const ref = value ?? "";
  const isFile = ref !== "" && !ref.startsWith("data:");

  useEffect(() => {
    if (!isFile) return;
    let live = true;
    void getImageSrc(ref, reader).then((src) => {
      if (live) setResolved({ value: ref, src });
    });
    return () => {
      live = false;
    };
  }, [ref, isFile, reader]);

  if (ref === "") return "";
  if (!isFile) return ref;
  return resolved && resolved.value === ref ? resolved.src : "";
}
