import MarkdownIt from "markdown-it";

/**
 * A Markdown renderer for slide texts: CommonMark with tables and strikethrough, raw HTML
 * written out as text, no automatic links, no typographic replacements, and links or images
 * to javascript:, vbscript:, file: or data: addresses (but data: GIF, PNG, JPEG and WebP
 * images) left as plain text. The display's slide and the slide editor's preview both render
 * with one of these, so what the operator previews is what the venue sees.
 */
export function createSlideMarkdownRenderer(): MarkdownIt {
  // The default preset also caps nesting at 100 levels.
  return new MarkdownIt("default", {
    html: false,
    xhtmlOut: false,
    breaks: false,
    linkify: false,
    typographer: false,
    langPrefix: "language-",
  });
}

/** The page's one slide renderer. */
export const slideMarkdownRenderer = createSlideMarkdownRenderer();
