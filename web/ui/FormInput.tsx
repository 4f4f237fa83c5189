import { useId, type ChangeEvent, type FocusEvent, type ReactNode } from "react";

export interface FormInputProps {
  label?: ReactNode;
  name?: string;
  value?: string | number;
  placeholder?: string;
  type?: string;
  errMsg?: string;
  changeHandler?: (e: ChangeEvent<HTMLInputElement>) => void;
  blurHandler?: (e: FocusEvent<HTMLInputElement>) => void;
  focusHandler?: (e: FocusEvent<HTMLInputElement>) => void;
  hidden?: boolean;
  inline?: boolean;
  /** The armed look, while the keyboard-wedge reader fills this field. */
  injectable?: boolean;
  align?: string;
  preview?: ReactNode;
  actionButton?: ReactNode;
}

const noop = () => {};

export function FormInput({
  label,
  name,
  value = "",
  placeholder,
  type = "text",
  errMsg,
  changeHandler = noop,
  blurHandler = noop,
  focusHandler = noop,
  hidden = false,
  inline = false,
  injectable = false,
  align,
  preview,
  actionButton,
}: FormInputProps) {
  const id = useId();
  if (hidden) {
    return <input type="hidden" name={name} value={value ?? ""} />;
  }
  return (
    <div className={`flex w-full flex-col ${inline ? "" : "my-2"}`}>
      {label !== undefined && label !== "" && (
        <label htmlFor={id} className="mb-1 text-sm font-bold tracking-wide text-slate-200">
          {label}
        </label>
      )}
      <div className="flex w-full items-center gap-2">
        {preview}
        <div className="relative flex-1">
          {injectable && <span aria-hidden="true" className="pointer-events-none absolute -inset-1 animate-pulse rounded-lg bg-green-400/30 blur-sm" />}
          <input
            id={id}
            name={name}
            type={type}
            value={value ?? ""}
            placeholder={placeholder}
            onChange={changeHandler}
            onBlur={blurHandler}
            onFocus={focusHandler}
            data-armed={injectable || undefined}
            className={
              "relative w-full rounded-lg border px-3 text-slate-50 placeholder:text-slate-400 outline-none transition " +
              "focus:border-sky-400 focus:ring-2 focus:ring-sky-400/40 " +
              (inline ? "h-[42px] " : "py-2 ") +
              (align === "right" ? "text-right " : "text-left ") +
              (injectable ? "border-green-400 bg-green-900/60" : "border-slate-500 bg-slate-800 hover:border-slate-400")
            }
          />
        </div>
        {actionButton}
      </div>
      {errMsg ? <p className="mt-1 text-sm text-red-400">{errMsg}</p> : null}
    </div>
  );
}
