import * as ScrollArea from "@radix-ui/react-scroll-area";
import type { CSSProperties, ReactNode } from "react";

/** A scroll area with slim vertical and horizontal bars in the controller's look. */
export function ScrollBox({ children, className = "", style }: { children: ReactNode; className?: string; style?: CSSProperties }) {
  return (
    <ScrollArea.Root type="hover" className={`overflow-hidden ${className}`} style={style}>
      <ScrollArea.Viewport className="h-full w-full" style={{ maxHeight: "inherit" }}>
        {children}
      </ScrollArea.Viewport>
      <ScrollArea.Scrollbar orientation="vertical" className="flex w-2 touch-none select-none p-0.5">
        <ScrollArea.Thumb className="relative flex-1 rounded-full bg-slate-400/60 hover:bg-slate-300" />
      </ScrollArea.Scrollbar>
      <ScrollArea.Scrollbar orientation="horizontal" className="flex h-2 touch-none select-none flex-col p-0.5">
        <ScrollArea.Thumb className="relative flex-1 rounded-full bg-slate-400/60 hover:bg-slate-300" />
      </ScrollArea.Scrollbar>
      <ScrollArea.Corner />
    </ScrollArea.Root>
  );
}
