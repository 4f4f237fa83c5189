import { useContext, type ReactNode } from "react";
import { DialogTitleId } from "./dialogTitle";

export interface FormFrameProps {
  content?: ReactNode;
  title?: ReactNode;
  children?: ReactNode;
}

export function FormFrame({ content, title, children }: FormFrameProps) {
  const hasButtons = children !== undefined && children !== null && children !== false;
  const titleId = useContext(DialogTitleId);
  return (
    <div className="flex flex-col rounded-xl bg-slate-900/40">
      <div className={`bg-slate-600 p-4 shadow-lg ${hasButtons ? "rounded-t-xl" : "rounded-xl"}`} style={{ minWidth: "46vw" }}>
        <h2 id={titleId} className="mb-3 pl-2 text-3xl font-thin tracking-wide text-slate-50">
          {title}
        </h2>
        <div className="flex flex-col items-center gap-1">{content}</div>
      </div>
      {hasButtons && <div className="flex h-20 w-full items-center justify-center gap-3 px-4">{children}</div>}
    </div>
  );
}
