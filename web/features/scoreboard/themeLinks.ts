// The page's one theme link. Several loaders may want a theme at once (the controller's layout
// and each launch card): each wanted path is counted, the link stays while any loader still
// wants its path, and the page wears the path asked for last among those still wanted.

export const THEME_ATTRIBUTE = "data-plexadrome-theme";

const wanted = new Map<string, number>();

const themeHref = (path: string) => `/themes/${path}`;

function themeLinks(): HTMLLinkElement[] {
  return [...document.head.querySelectorAll<HTMLLinkElement>(`link[${THEME_ATTRIBUTE}]`)];
}

function addLink(path: string) {
  const link = document.createElement("link");
  link.rel = "stylesheet";
  link.type = "text/css";
  link.setAttribute(THEME_ATTRIBUTE, path);
  link.addEventListener("load", () => console.log("DisplayTableWrapper: Successfully loaded theme: " + link.href));
  link.addEventListener("error", () => console.warn("DisplayTableWrapper: Failed to load theme: " + link.href));
  link.href = themeHref(path);
  document.head.appendChild(link);
}

function sync() {
  const current = [...wanted.keys()].pop();
  const links = themeLinks();
  if (current !== undefined && links.length === 1 && links[0].getAttribute(THEME_ATTRIBUTE) === current) return;
  for (const link of links) link.remove();
  if (current !== undefined) addLink(current);
}

/** Says that a loader wants the theme at `path`; answers the function that takes it back. */
export function wantTheme(path: string): () => void {
  const count = wanted.get(path) ?? 0;
  wanted.delete(path);
  wanted.set(path, count + 1); // now the latest asked for
  sync();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    const left = (wanted.get(path) ?? 1) - 1;
    if (left > 0) wanted.set(path, left);
    else wanted.delete(path);
    sync();
  };
}
