// Places of parts that are not built yet. Each shows nothing until the part of its name takes
// its place in the registry or route that names it.

/** The game view (its tab column beside the chosen tab's body): the main area for view "game". */
export function ViewGame() {
  return null;
}
