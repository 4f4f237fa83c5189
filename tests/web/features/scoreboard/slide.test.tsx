import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useGameStore, type GameData } from "../../../../web/data";
import { DisplaySlide, MOST_SLIDE_CHARACTERS } from "../../../../web/features/scoreboard/DisplaySlide";
import { createSlideMarkdownRenderer, slideMarkdownRenderer } from "../../../../web/ui/slideMarkdown";
import { gameRecord, withTestBridge } from "./fixtures";

const md = createSlideMarkdownRenderer();

describe("slide Markdown renderer", () => {
  it.each([
    ["# Hello", "<h1>Hello</h1>\n"],
    ["one\ntwo", "<p>one\ntwo</p>\n"], // no line-break element
    ["one\n\ntwo", "<p>one</p>\n<p>two</p>\n"],
    ["<script>alert(1)</script>", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n"],
    ['<img src=x onerror="alert(1)">', "<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt;</p>\n"],
    ["[x](javascript:alert(1))", "<p>[x](javascript:alert(1))</p>\n"],
    ["[x](JAVASCRIPT:alert(1))", "<p>[x](JAVASCRIPT:alert(1))</p>\n"],
    ["[x](vbscript:msgbox)", "<p>[x](vbscript:msgbox)</p>\n"],
    ["[x](file:///etc/passwd)", "<p>[x](file:///etc/passwd)</p>\n"],
    ["![x](data:text/html;base64,PHNjcmlwdD4=)", "<p>![x](data:text/html;base64,PHNjcmlwdD4=)</p>\n"],
    ["![x](data:image/png;base64,iVBO)", '<p><img src="data:image/png;base64,iVBO" alt="x"></p>\n'],
    ["[site](https://example.org/)", '<p><a href="https://example.org/">site</a></p>\n'],
    ["see https://example.org", "<p>see https://example.org</p>\n"], // no automatic links
    ['"quotes" -- and...', "<p>&quot;quotes&quot; -- and...</p>\n"], // no typography
    ["~~gone~~", "<p><s>gone</s></p>\n"],
    ["```js\nlet a = '<b>';\n```", "<pre><code class=\"language-js\">let a = '&lt;b&gt;';\n</code></pre>\n"],
    [
      "| a | b |\n|---|---|\n| 1 | 2 |",
      "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n",
    ],
    ["line  \nbreak", "<p>line<br>\nbreak</p>\n"], // HTML form, not XHTML
  ])("%j", (text, html) => {
    expect(md.render(text)).toBe(html);
  });

  it("the page shares one renderer made by the same factory", () => {
    expect(slideMarkdownRenderer.render("# a\n<b>")).toBe(md.render("# a\n<b>"));
  });
});

const game = (data: GameData, snowflake = "7") => gameRecord(data, snowflake);
withTestBridge();

const container = () => document.querySelector<HTMLElement>("[data-slide-container]")!;
const frame = () => document.querySelector<HTMLElement>(".primary-mixin")!;
const layer = (name: string) => document.querySelector<HTMLElement>(`[data-layer=${name}]`);

describe("DisplaySlide", () => {
  it("renders the display's text in the game's colours and body font, inside the framed box", () => {
    useGameStore.setState({
      games: [
        game({
          colors: { background: "#112233", text: "#ddeeff" },
          fonts: { body: '"Pasti", sans-serif' },
          displays: [{}, { category: "slide", markdown: "# Welcome\n\n<script>x()</script>" }],
        }),
      ],
    });
    render(<DisplaySlide game="7" displayIndex={1} isFullScreen />);
    expect(container().querySelector("h1")?.textContent).toBe("Welcome");
    expect(container().querySelector("script")).toBeNull();
    expect(container().textContent).toContain("<script>x()</script>");
    expect(container().style.color).toBe("rgb(221, 238, 255)");
    expect(container().style.fontFamily).toBe('"Pasti", sans-serif');
    expect(frame().getAttribute("data-augmented-ui")).toBe("tl-rect br-rect tr-clip bl-clip both");
    expect((document.querySelector("[data-display-slide]") as HTMLElement).style.backgroundColor).toBe("rgb(17, 34, 51)");
  });

  it("defaults: Arial, black behind, white text; an empty background text is transparent; windowed frame has no shape", () => {
    useGameStore.setState({ games: [game({ displays: [{ markdown: "hi" }] }), game({ colors: { background: "" }, displays: [{}] }, "8")] });
    const { unmount } = render(<DisplaySlide game="7" />);
    expect(container().style.fontFamily).toBe("Arial, sans-serif");
    expect(container().style.color).toBe("white");
    expect(frame().getAttribute("data-augmented-ui")).toBe("");
    unmount();
    render(<DisplaySlide game="8" />);
    expect((document.querySelector("[data-display-slide]") as HTMLElement).style.backgroundColor).toBe("");
    expect(container().innerHTML).toBe("");
  });

  it("a game not in the store gives an empty slide on black", () => {
    useGameStore.setState({ games: [] });
    render(<DisplaySlide game="404" />);
    expect(container().innerHTML).toBe("");
    expect((document.querySelector("[data-display-slide]") as HTMLElement).style.backgroundColor).toBe("black");
  });

  it("padding applies in every layout; the layers follow the media settings", async () => {
    const png = "data:image/png;base64,AAAA";
    useGameStore.setState({
      games: [
        game({
          placement: { paddingFrame: { top: "4", left: "2" } },
          media: { backgroundImage: png, backgroundImageOpacity: 0, logoImage: png, logoImageScale: 0, logoImagePosition: "top left" },
          displays: [{ markdown: "x" }],
        }),
      ],
    });
    render(<DisplaySlide game="7" />);
    const content = container().parentElement!.parentElement!;
    expect([content.style.paddingTop, content.style.paddingLeft]).toEqual(["4vh", "2vw"]);
    expect(layer("background")!.style.opacity).toBe("0");
    expect(layer("logo")!.style.backgroundSize).toBe("0%");
    expect(layer("logo")!.style.backgroundPosition).toBe("0% 0%");
  });
});

describe("a slide stays where it is", () => {
  const LINKS = "[other mode](viewer.html?mode=other) [site](https://example.org/) [top](#top) [home](/index.html) [**bold**](viewer.html)";

  it.each(["other mode", "site", "top", "home", "bold"])("a click on the link %j goes nowhere, nor a middle click", (text) => {
    useGameStore.setState({ games: [game({ displays: [{ category: "slide", markdown: LINKS }] })] });
    render(<DisplaySlide game="7" isFullScreen />);
    const target = [...container().querySelectorAll("a, a *")].find((e) => e.textContent === text && !e.querySelector("strong"))!;
    expect(fireEvent.click(target)).toBe(false);
    expect(fireEvent(target, new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }))).toBe(false);
  });

  it("a click on plain text is left alone", () => {
    useGameStore.setState({ games: [game({ displays: [{ markdown: "just text" }] })] });
    render(<DisplaySlide game="7" />);
    expect(fireEvent.click(container().querySelector("p")!)).toBe(true);
  });

  it("a stored text of 20 MB is laid out only as far as any screen shows", () => {
    useGameStore.setState({ games: [game({ displays: [{ markdown: "word ".repeat(4_000_000) }] })] });
    render(<DisplaySlide game="7" />);
    const text = container().textContent;
    expect(text.length).toBeLessThanOrEqual(MOST_SLIDE_CHARACTERS);
    expect(text.length).toBeGreaterThan(MOST_SLIDE_CHARACTERS - 10);
  });
});
