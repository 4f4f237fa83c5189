import { useEffect, useState } from "react";
import { invoke } from "../../shell/ipc";

/**
 * Resolves a stored image reference for showing: empty stays empty, a data URL is used as is,
 * a file name is read through the host. Returns the empty text while loading or after a failure.
 * An answer for an earlier value is dropped, so a slow read never overwrites a newer picture.
 */
export function useImageSource(value: string | null | undefined, failureLog: string): string {
  const [resolved, setResolved] = useState<{ value: string; src: string } | null>(null);
  const ref = value ?? "";
  const isFile = ref !== "" && !ref.startsWith("data:");

  useEffect(() => {
    if (!isFile) return;
    let live = true;
    invoke<string>("get_background_image_data", { fileName: ref }).then(
      (src) => {
        if (live) setResolved({ value: ref, src: src ?? "" });
      },
      (err) => {
        if (live) console.error(failureLog, ref, err);
      },
    );
    return () => {
      live = false;
    };
  }, [ref, isFile, failureLog]);

  if (ref === "") return "";
  if (!isFile) return ref;
  return resolved && resolved.value === ref ? resolved.src : "";
}
