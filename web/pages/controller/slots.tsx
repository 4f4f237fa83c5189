// Places of parts that are not built yet. Each shows nothing until the part of its name takes
// its place in the registry or route that names it.

/** The game view (its tab column beside the chosen tab's body): the main area for view "game". */
export function ViewGame() {
  return null;
}

/** The selected game's theme style sheet in the page. */
export function ThemeLoader(_props: { game?: string }) {
  return null;
}

/** The route /display, where display windows that land on the controller page are sent. */
export function ViewDisplay() {
  return null;
}

/** Dialog "displayTable": the high-score table of the display at subSelected, full window. */
export function DisplayTable() {
  return null;
}

/** Dialog "capturePhoto": a camera picture as the selected player's avatar. */
export function CapturePhotoDialog() {
  return null;
}
