// Places of parts that are not built yet. Each shows nothing until the part of its name takes
// its place in the registry or route that names it.

/** Dialog "capturePhoto": a camera picture as the selected player's avatar. */
export function CapturePhotoDialog() {
  return null;
}
