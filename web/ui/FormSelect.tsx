import * as Select from "@radix-ui/react-select";
import { ChevronDown, ChevronUp, CirclePlus } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { generatedAvatar } from "./avatar";

export interface Selection {
  label: string;
  value?: string;
  data?: { snowflake?: string | null } & Record<string, unknown>;
}

export interface FormSelectProps {
  selections?: Selection[];
  defaultValue?: string | null;
  handleSelect?: (value: string) => void;
  selectPlaceholder?: string;
  selectLabel?: string;
  selectPrefix?: string;
  selectIcon?: ReactNode;
  resetOnSelect?: boolean;
  noAvatar?: boolean;
  moreClasses?: string;
}

export function FormSelect({
  selections = [],
  defaultValue,
  handleSelect = () => {},
  selectPlaceholder = "Select an option",
  selectLabel,
  selectPrefix = "option",
  selectIcon,
  resetOnSelect = false,
  noAvatar = false,
  moreClasses = "",
}: FormSelectProps) {
  const [current, setCurrent] = useState<string>(defaultValue ?? "");

  // The screens rebuild their selections at every redraw, so the shown value follows defaultValue.
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the value is reset each time the props are handed over anew
    if (selections !== undefined || defaultValue !== undefined) setCurrent(defaultValue ?? "");
  }, [selections, defaultValue]);

  // The primitive refuses empty item values, so items are keyed by position and mapped back.
  const keyOf = (i: number) => `${selectPrefix}-${i}`;
  const valueOf = (s: Selection) => s.value ?? "";
  const currentIndex = selections.findIndex((s) => valueOf(s) === current);
  const hasCurrent = current !== "" && currentIndex >= 0;
  const currentKey = hasCurrent ? keyOf(currentIndex) : "";

  const onValueChange = (key: string) => {
    const index = selections.findIndex((_, i) => keyOf(i) === key);
    if (index < 0) return;
    const chosen = valueOf(selections[index]);
    handleSelect(chosen);
    setCurrent(resetOnSelect ? "" : chosen);
  };

  const endIcon = selectIcon ?? (resetOnSelect ? <CirclePlus size={18} /> : <ChevronDown size={18} />);

  return (
    <Select.Root value={currentKey} onValueChange={onValueChange}>
      <Select.Trigger
        aria-label="items"
        className={
          "inline-flex min-h-10 min-w-48 max-w-full items-center justify-between gap-2 rounded-full border border-slate-600 bg-slate-900 px-4 " +
          "text-left text-slate-100 outline-none transition hover:border-slate-400 hover:bg-slate-800 " +
          "focus-visible:ring-2 focus-visible:ring-sky-400 data-[placeholder]:text-slate-400 " +
          moreClasses
        }
      >
        <span className="truncate" title={hasCurrent ? selections[currentIndex].label : undefined}>
          {hasCurrent ? selections[currentIndex].label : <span className="text-slate-400">{selectPlaceholder}</span>}
        </span>
        <Select.Icon className="shrink-0 text-slate-300">{endIcon}</Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content
          position="popper"
          sideOffset={6}
          className="z-[100] max-h-80 min-w-[var(--radix-select-trigger-width)] max-w-[min(36rem,90vw)] overflow-hidden rounded-xl border border-slate-600 bg-slate-800 text-slate-100 shadow-2xl"
        >
          <Select.ScrollUpButton className="flex h-6 items-center justify-center text-slate-300">
            <ChevronUp size={16} />
          </Select.ScrollUpButton>
          <Select.Viewport className="p-1">
            <Select.Group>
              {selectLabel && <Select.Label className="px-3 py-1.5 text-xs font-semibold uppercase tracking-wider text-slate-400">{selectLabel}</Select.Label>}
              {selections.map((s, i) => {
                const seed = s.data?.snowflake;
                return (
                  <Select.Item
                    key={keyOf(i)}
                    value={keyOf(i)}
                    className="relative flex cursor-pointer select-none items-center gap-2 rounded-lg py-1.5 pl-7 pr-3 outline-none data-[highlighted]:bg-slate-600 data-[highlighted]:text-white"
                  >
                    <Select.ItemIndicator className="absolute left-2 inline-flex items-center">
                      <span className="h-2 w-2 rounded-full bg-sky-400" />
                    </Select.ItemIndicator>
                    {!noAvatar && seed ? (
                      <img src={generatedAvatar(String(seed), 20)} alt="" width={20} height={20} className="h-5 w-5 shrink-0 rounded-full" />
                    ) : null}
                    <span className="min-w-0 truncate" title={s.label}>
                      <Select.ItemText>{s.label}</Select.ItemText>
                    </span>
                  </Select.Item>
                );
              })}
            </Select.Group>
          </Select.Viewport>
          <Select.ScrollDownButton className="flex h-6 items-center justify-center text-slate-300">
            <ChevronDown size={16} />
          </Select.ScrollDownButton>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
