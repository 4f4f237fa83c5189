import * as ScrollArea from "@radix-ui/react-scroll-area";
import type { CSSProperties, ReactNode, Ref } from "react";

// A dark track the full length of the box and a light thumb: visible at a glance on the slate panels.
const bar = "flex data-[state=hidden]:hidden touch-none select-none rounded-full bg-slate-900/60 p-0.5 ring-1 ring-slate-900/30";
const thumb = "relative flex-1 rounded-full bg-slate-300 transition-colors hover:bg-slate-100";

/**
 * A scroll area with vertical and horizontal bars in the controller's look. A bar shows whenever
 * its direction overflows, not only under the pointer, so a long list tells that it scrolls.
 * The content is as wide as the box: long texts inside are cut rather than widening everything.
 */
export function ScrollBox({
  children,
  className = "",
  style,
  viewportRef,
}: {
  children: ReactNode;
  className?: string;
  style?: CSSProperties;
  /** The scrolling element itself, for a caller that scrolls it by hand. */
  viewportRef?: Ref<HTMLDivElement>;
}) {
  return (
    // The viewport clips what scrolls; the root does not clip as well: a rounded clip around a
    // composited scroller makes every frame of the page, a caret blink included, cost a software
    // renderer many times more.
    <ScrollArea.Root type="auto" className={className} style={style}>
      <ScrollArea.Viewport ref={viewportRef} className="h-full w-full" style={{ maxHeight: "inherit" }} disableImplicitContentElement>
        {/* The library's own wrapper is a table that grows with its widest child. */}
        <ScrollArea.Content style={{ display: "block", minWidth: "100%" }}>{children}</ScrollArea.Content>
      </ScrollArea.Viewport>
      <ScrollArea.Scrollbar forceMount orientation="vertical" className={`${bar} w-3`}>
        <ScrollArea.Thumb className={thumb} />
      </ScrollArea.Scrollbar>
      <ScrollArea.Scrollbar forceMount orientation="horizontal" className={`${bar} h-3 flex-col`}>
        <ScrollArea.Thumb className={thumb} />
      </ScrollArea.Scrollbar>
      <ScrollArea.Corner />
    </ScrollArea.Root>
  );
}
