import { useId, useState } from "react";
import type { GameData } from "../../data";
import { FormInput } from "../../ui/FormInput";
import { FormSelect } from "../../ui/FormSelect";
import { ColorPicker } from "./ColorPicker";
import { DesignFrame, FieldLabel, SectionHeading } from "./DesignFrame";
import { noticesFor, SAVED_IN_PLACE, storedProblems } from "./notices";
import { workingRecord, type DesignSave } from "./saveFlow";
import { stylesSchema } from "./schemas";
import { soundStyles, styleEntryProblems } from "./soundParts";
import { colorFields, DEFAULT_FONT, fontChoices, fontFields, shownColor, themeChoiceOf, themeChoices, themeValueOf, type ColorSection } from "./styleChoices";
import { useDesignForm, type DesignForm } from "./useDesignForm";
import { objectOf } from "./workingCopy";

export const stylesSave: DesignSave = {
  schema: stylesSchema,
  merge(stored, working) {
    const data = working.data;
    const next: GameData = { ...stored };
    if (data.theme !== undefined) next.theme = themeValueOf(data.theme) as string;
    next.colors = { ...objectOf(stored.colors), ...objectOf(data.colors) };
    next.fonts = { ...objectOf(stored.fonts), ...objectOf(data.fonts) };
    next.placement = { ...objectOf(stored.placement), ...objectOf(data.placement) };
    return next;
  },
  record: workingRecord,
};

const SHOWN = new Set<string>();

const OWN_PARTS = { theme: "Edit saves the theme chosen here in its place.", colors: SAVED_IN_PLACE, fonts: SAVED_IN_PLACE, placement: SAVED_IN_PLACE };

/** A stored theme, colour or font of the wrong type reads as unset, as the fields show it. */
function prepareStyles(draft: Parameters<typeof soundStyles>[0]) {
  const lines = styleEntryProblems(draft.data);
  soundStyles(draft);
  return lines;
}

function ColorFields({ form, section }: { form: DesignForm; section: ColorSection }) {
  const { data } = form.working;
  const colors = objectOf<Record<string, unknown>>(data.colors);
  return (
    <>
      {colorFields
        .filter((f) => f.section === section)
        .map((f) => {
          const path = `data.colors.${f.key}`;
          const swatch = shownColor(colors, data.theme, f.key, f.swatch);
          return (
            <FormInput
              key={f.key}
              name={path}
              label={f.label}
              value={shownColor(colors, data.theme, f.key, f.text)}
              changeHandler={(e) => form.write(path, e.target.value)}
              preview={
                <span
                  aria-hidden="true"
                  className="h-[44px] w-[44px] shrink-0 rounded-lg ring-1 ring-slate-500"
                  style={{
                    background: swatch,
                    // A checkerboard under the swatch tells "transparent" from black.
                    backgroundImage: swatch === "transparent" ? "repeating-conic-gradient(#475569 0 25%, #1e293b 0 50%)" : undefined,
                    backgroundSize: "12px 12px",
                  }}
                />
              }
              actionButton={<ColorPicker label={f.label} color={shownColor(colors, data.theme, f.key, f.picker)} setColor={(c) => form.write(path, c)} />}
            />
          );
        })}
    </>
  );
}

export function FormGameStyles({ onSuccess }: { onSuccess?: () => void } = {}) {
  const form = useDesignForm(false, onSuccess, prepareStyles);
  const { working } = form;
  const notices = [...noticesFor(storedProblems(form.stored), OWN_PARTS), ...form.notes];
  const [override, setOverride] = useState(false);
  // The folded fields are drawn the first time they unfold: most openings never show them.
  const [unfolded, setUnfolded] = useState(false);
  const switchId = useId();
  const fonts = objectOf<Record<string, unknown>>(working.data.fonts);

  return (
    <DesignFrame
      heading={`${form.stored?.name ?? working.name ?? ""} Layout & Styles`}
      working={working}
      message={form.errors.name}
      notices={notices}
      onSave={() => void form.save(stylesSave, SHOWN)}
    >
      <SectionHeading>Theme</SectionHeading>
      <FieldLabel>CSS Theme</FieldLabel>
      <FormSelect
        selections={themeChoices}
        defaultValue={themeChoiceOf(working.data.theme)}
        selectLabel="Theme"
        selectPlaceholder="Choose Theme"
        selectPrefix="theme"
        noAvatar
        moreClasses="w-full"
        handleSelect={(v) => form.write("data.theme", v)}
      />

      <div className="mt-5 flex items-center gap-3">
        <button
          id={switchId}
          type="button"
          role="switch"
          aria-checked={override}
          onClick={() => {
            setOverride((o) => !o);
            setUnfolded(true);
          }}
          className={
            "relative inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300 " +
            (override ? "bg-sky-500" : "bg-slate-600")
          }
        >
          <span className={"inline-block h-5 w-5 rounded-full bg-white shadow transition-transform " + (override ? "translate-x-5" : "translate-x-0.5")} />
        </button>
        <label htmlFor={switchId} className="cursor-pointer text-sm font-bold tracking-wide text-slate-200">
          Override Default Colors
        </label>
      </div>
      <div
        data-testid="color-overrides"
        inert={!override}
        aria-hidden={!override}
        className="overflow-hidden"
        style={{ maxHeight: override ? 2000 : 0, opacity: override ? 1 : 0, transition: "max-height 300ms ease-in-out, opacity 300ms ease-in-out" }}
      >
        {unfolded && (
          <div className="pt-4">
            <SectionHeading>Basic Colors</SectionHeading>
            <ColorFields form={form} section="Basic Colors" />
            <SectionHeading>Table Colors</SectionHeading>
            <ColorFields form={form} section="Table Colors" />
          </div>
        )}
      </div>

      <SectionHeading>Fonts</SectionHeading>
      {fontFields.map((f) => (
        <div key={f.key} className="my-2">
          <FieldLabel>{f.label}</FieldLabel>
          <FormSelect
            selections={fontChoices}
            defaultValue={typeof fonts[f.key] === "string" && fonts[f.key] !== "" ? String(fonts[f.key]) : DEFAULT_FONT}
            selectLabel={f.selectLabel}
            selectPlaceholder="Choose Font"
            selectPrefix={`font-${f.key}`}
            noAvatar
            moreClasses="w-full"
            handleSelect={(v) => form.write(f.path, v)}
          />
        </div>
      ))}

      <SectionHeading>Font Colors</SectionHeading>
      <ColorFields form={form} section="Font Colors" />
    </DesignFrame>
  );
}
