import { Children, Fragment, isValidElement, useEffect, useId, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { PluginComponent, Plugins, type EditorPlugin, type FunctionPlugin, type PluginProps } from "react-markdown-editor-lite";

// The editor library draws its tools as spans, which a keyboard cannot reach and assistive
// technology does not take for controls. Every tool here is a button named by its title; the
// two with a drop-down open it from the keyboard too and move through it with the arrow keys.

interface ToolSpanProps {
  className?: string;
  title?: string;
  onClick?: (e: MouseEvent) => void;
  children?: ReactNode;
}

/** A library tool's drawing with each of its spans made a button; what a press does stays the library's. */
function asButtons(node: ReactNode, title?: string): ReactNode {
  if (!isValidElement<ToolSpanProps>(node)) return node;
  if (node.type === Fragment) return <>{Children.map(node.props.children, (child) => asButtons(child, title))}</>;
  const { className = "", onClick, children } = node.props;
  const name = title ?? node.props.title;
  const disabled = className.split(" ").includes("disabled");
  return (
    <button type="button" className={className} title={name} aria-label={name} aria-disabled={disabled || undefined} onClick={onClick}>
      {children}
    </button>
  );
}

type LibraryTool = new (props: PluginProps) => PluginComponent;

/** The library's tool, its keyboard shortcuts and undo history kept, drawn as buttons. */
function reachable(Base: LibraryTool, title?: string): EditorPlugin {
  return class extends Base {
    render() {
      return asButtons(super.render(), title);
    }
  } as unknown as EditorPlugin;
}

const icon = (name: string) => <i className={`rmel-iconfont rmel-icon-${name}`} aria-hidden="true" />;

// Without an upload set up the library's image tool only inserts the Markdown, yet it still
// draws a file chooser that nothing opens; this one draws only the button.
const ImageTool: FunctionPlugin = ({ editor }) => (
  <button type="button" className="button button-type-image" title="Image" aria-label="Image" onClick={() => editor.insertMarkdown("image")}>
    {icon("image")}
  </button>
);
ImageTool.pluginName = "image";

interface Cell {
  row: number;
  col: number;
}

interface DropToolProps {
  type: string;
  title: string;
  iconName: string;
  rows: number;
  cols: number;
  listClass: string;
  /** One choice: drawn content, or an empty cell with a name. */
  choice(cell: Cell): { label?: string; content?: ReactNode };
  /** Which cells are drawn lit while `current` has the focus or the pointer (by default only that one). */
  lights?(cell: Cell, current: Cell): boolean;
  onPick(cell: Cell): void;
}

const ORIGIN: Cell = { row: 0, col: 0 };
const STEPS: Record<string, Cell> = {
  ArrowUp: { row: -1, col: 0 },
  ArrowDown: { row: 1, col: 0 },
  ArrowLeft: { row: 0, col: -1 },
  ArrowRight: { row: 0, col: 1 },
};

/**
 * A tool whose press opens a grid of choices (one column for a list). The pointer opens it by
 * hovering, as the library's did; a key press on the tool opens it with the focus on the first
 * choice, the arrow keys move it, Enter or Space picks, and Escape or Tab leaves.
 */
function DropTool({ type, title, iconName, rows, cols, listClass, choice, lights, onPick }: DropToolProps) {
  const [open, setOpen] = useState(false);
  const [current, setCurrent] = useState(ORIGIN);
  const focusOnOpen = useRef(false);
  const wrap = useRef<HTMLSpanElement>(null);
  const tool = useRef<HTMLButtonElement>(null);
  const popup = useId();

  useEffect(() => {
    if (!open || !focusOnOpen.current) return;
    focusOnOpen.current = false;
    wrap.current?.querySelector<HTMLElement>('.drop-wrap [tabindex="0"]')?.focus();
  }, [open]);

  const show = (withFocus: boolean) => {
    focusOnOpen.current = withFocus;
    setOpen(true);
  };
  const hide = () => {
    setOpen(false);
    setCurrent(ORIGIN);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape" && open) {
      e.preventDefault();
      e.stopPropagation();
      hide();
      tool.current?.focus();
      return;
    }
    const step = STEPS[e.key];
    if (!open) {
      if (e.key === "ArrowDown" && e.target === tool.current) {
        e.preventDefault();
        show(true);
      }
      return;
    }
    if (!step) return;
    e.preventDefault();
    const next = {
      row: Math.min(rows - 1, Math.max(0, current.row + step.row)),
      col: Math.min(cols - 1, Math.max(0, current.col + step.col)),
    };
    setCurrent(next);
    wrap.current?.querySelector<HTMLElement>(`[data-cell="${next.row}-${next.col}"]`)?.focus();
  };

  const cells: Cell[] = [];
  for (let row = 0; row < rows; row++) for (let col = 0; col < cols; col++) cells.push({ row, col });
  const isCurrent = (cell: Cell) => cell.row === current.row && cell.col === current.col;

  return (
    // eslint-disable-next-line jsx-a11y/no-static-element-interactions -- hears the keys and pointer of the buttons inside
    <span
      ref={wrap}
      className="drop-tool"
      onMouseEnter={() => show(false)}
      // A list opened by keyboard stays while the focus is in it, wherever the pointer goes.
      onMouseLeave={() => {
        if (!wrap.current?.contains(document.activeElement)) hide();
      }}
      onKeyDown={onKeyDown}
      onBlur={(e) => {
        if (!wrap.current?.contains(e.relatedTarget)) hide();
      }}
    >
      <button
        ref={tool}
        type="button"
        className={`button button-type-${type}`}
        title={title}
        aria-label={title}
        aria-expanded={open}
        aria-controls={popup}
        // A key press clicks with no count; the pointer has opened the list by hovering already.
        onClick={(e) => {
          if (e.detail > 0) show(false);
          else if (open) hide();
          else show(true);
        }}
      >
        {icon(iconName)}
      </button>
      <span id={popup} role="group" aria-label={title} hidden={!open} className={`drop-wrap ${open ? "show" : "hidden"}`}>
        <span className={listClass} style={{ gridTemplateColumns: `repeat(${cols}, auto)` }}>
          {cells.map((cell) => {
            const { label, content } = choice(cell);
            const lit = lights ? lights(cell, current) : isCurrent(cell);
            return (
              <button
                key={`${cell.row}-${cell.col}`}
                type="button"
                data-cell={`${cell.row}-${cell.col}`}
                className={`list-item${lit ? " active" : ""}`}
                tabIndex={isCurrent(cell) ? 0 : -1}
                aria-label={label}
                onMouseOver={() => setCurrent(cell)}
                onFocus={() => setCurrent(cell)}
                onClick={() => {
                  hide();
                  onPick(cell);
                }}
              >
                {content}
              </button>
            );
          })}
        </span>
      </span>
    </span>
  );
}

// Each level drawn at a size that tells it from the next.
const LEVEL_SIZES = [34, 30, 24, 18, 14, 12];

const HeadingTool: FunctionPlugin = ({ editor }) => (
  <DropTool
    type="header"
    title="Heading"
    iconName="font-size"
    rows={LEVEL_SIZES.length}
    cols={1}
    listClass="header-list"
    choice={({ row }) => ({ content: <span style={{ fontSize: LEVEL_SIZES[row] }}>H{row + 1}</span> })}
    onPick={({ row }) => editor.insertMarkdown(`h${row + 1}`)}
  />
);
HeadingTool.pluginName = "header";

const count = (n: number, noun: string) => `${n} ${noun}${n === 1 ? "" : "s"}`;

const TableTool: FunctionPlugin = ({ editor, editorConfig }) => {
  const { maxRow, maxCol } = editorConfig.table ?? { maxRow: 4, maxCol: 6 };
  return (
    <DropTool
      type="table"
      title="Table"
      iconName="grid"
      rows={maxRow}
      cols={maxCol}
      listClass="table-list wrap"
      choice={({ row, col }) => ({ label: `${count(row + 1, "row")}, ${count(col + 1, "column")}` })}
      lights={(cell, current) => cell.row <= current.row && cell.col <= current.col}
      onPick={({ row, col }) => editor.insertMarkdown("table", { row: row + 1, col: col + 1 })}
    />
  );
};
TableTool.pluginName = "table";

/** The slide editor's toolbar, in its order. The view switch and full screen stay hidden by the editor's views. */
export const slideTools: EditorPlugin[] = [
  HeadingTool,
  reachable(Plugins.FontBold),
  reachable(Plugins.FontItalic),
  reachable(Plugins.FontUnderline),
  reachable(Plugins.FontStrikethrough),
  reachable(Plugins.ListUnordered),
  reachable(Plugins.ListOrdered),
  reachable(Plugins.BlockQuote),
  // The library calls it a line break; what it inserts is a rule.
  reachable(Plugins.BlockWrap, "Horizontal rule"),
  reachable(Plugins.BlockCodeInline),
  reachable(Plugins.BlockCodeBlock),
  TableTool,
  ImageTool,
  reachable(Plugins.Link),
  reachable(Plugins.Clear),
  reachable(Plugins.Logger),
  reachable(Plugins.ModeToggle),
  reachable(Plugins.FullScreen),
];
