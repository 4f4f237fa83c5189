import MdEditor from "react-markdown-editor-lite";
import "react-markdown-editor-lite/lib/index.css";
import { createSlideMarkdownRenderer } from "../../ui/slideMarkdown";
import "../../ui/slideTypography.css";
import "./slideEditor.css";
import { slideTools } from "./slideTools";

// The preview renders with a renderer made exactly like the slides' own: what the operator
// sees beside the text is what the venue sees, raw HTML written out as text.
const previewRenderer = createSlideMarkdownRenderer();

/** The editor's HTML for a text. */
export const renderPreview = (text: string) => previewRenderer.render(text);

// Registered once for the page.
MdEditor.unuseAll();
for (const tool of slideTools) MdEditor.register(tool);

const view = { menu: true, md: true, html: true };
const canView = { menu: true, md: false, html: false, both: true, fullScreen: false, hideMenu: false };

export interface SlideEditorProps {
  value: string;
  onChange(text: string): void;
}

/** The Markdown editor of a slide: toolbar, text and preview side by side, 300 px high. */
export function SlideEditor({ value, onChange }: SlideEditorProps) {
  return (
    <div className="slide-editor w-full">
      <MdEditor
        value={value}
        style={{ height: "300px", width: "100%" }}
        renderHTML={renderPreview}
        onChange={({ text }) => onChange(text)}
        view={view}
        canView={canView}
        htmlClass="slide-editor-preview"
        placeholder="# A heading, then the slide's text"
      />
    </div>
  );
}
