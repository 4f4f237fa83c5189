import { useState } from "react";
import { FALLBACK_FAILED_ALERT, removeImageFile, uploadImageFile } from "../../images/imageFiles";
import { useExperienceStore, type GameDisplay, type GameUnit } from "../../data";
import { Badge } from "../../ui/Badge";
import { FormInput } from "../../ui/FormInput";
import { FormSelect, type Selection } from "../../ui/FormSelect";
import { DesignFrame, FieldLabel, SectionHeading } from "./DesignFrame";
import { ImageBox, pendingRemovals, useImagePreview } from "./ImageBox";
import { storedIdentityRecord, type DesignSave } from "./saveFlow";
import { displayConfigSchema, type CheckedDisplay } from "./schemas";
import { SlideEditor } from "./SlideEditor";
import { useDesignForm } from "./useDesignForm";
import { objectOf } from "./workingCopy";

type Checked = { data: { displays: CheckedDisplay[] } };

const directionChoices: Selection[] = [
  { label: "Highest", value: "descending" },
  { label: "Lowest", value: "ascending" },
];
const yesNo: Selection[] = [
  { label: "Yes", value: "true" },
  { label: "No", value: "false" },
];

/** The stored displays, each overlaid with its checked form; a sort unit that gave no value goes. */
export function mergeDisplays(stored: unknown, checked: readonly CheckedDisplay[]): GameDisplay[] {
  const before = Array.isArray(stored) ? (stored as GameDisplay[]) : [];
  return checked.map((display, k) => {
    const merged: GameDisplay = { ...objectOf<GameDisplay>(before[k]), ...display };
    for (const key of Object.keys(merged)) if (merged[key] === undefined) delete merged[key];
    return merged;
  });
}

function displayConfigSave(removed: readonly string[]): DesignSave<Checked> {
  return {
    schema: displayConfigSchema,
    merge: (stored, working, checked) => ({
      ...stored,
      displays: mergeDisplays(stored.displays, checked.data.displays),
      media: objectOf<Record<string, unknown>>(working.data.media),
    }),
    record: storedIdentityRecord,
    logStoreError: true,
    async afterSave(saved) {
      const stillUsed = (saved.data?.displays ?? []).flatMap((d) => [d?.titleImage, d?.backgroundImage]);
      for (const file of pendingRemovals(removed, stillUsed)) await removeImageFile(file, "displayConfig");
    },
  };
}

/** A count as its field shows it: missing or 0 show an empty field. */
const countText = (value: unknown) => (value === undefined || value === null || value === 0 ? "" : String(value));

const titleCase = (word: string) => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word);

export function FormGameDisplayConfig({ onSuccess }: { onSuccess?: () => void } = {}) {
  const form = useDesignForm(true, onSuccess);
  const { working, stored } = form;
  // Fixed when the form opens: closing any dialog clears the selection's index, and the form
  // must go on editing the display it was opened for.
  const [index] = useState(() => useExperienceStore.getState().experience.subSelected ?? 0);
  const [removed, setRemoved] = useState<string[]>([]);
  const at = (key: string) => `data.displays[${index}].${key}`;

  const display = objectOf<GameDisplay>((working.data.displays ?? [])[index]);
  const storedDisplay = objectOf<GameDisplay>((Array.isArray(stored?.data?.displays) ? stored.data.displays : [])[index]);
  // A display without a category is a table.
  const category: string = display.category || "table";
  const units = (Array.isArray(working.data.mechanics?.units) ? working.data.mechanics.units : []) as GameUnit[];
  const filtered = Array.isArray(display.filteredUnits) ? display.filteredUnits : [];
  const preview = useImagePreview(display.titleImage, "displayConfigPreview", undefined, (failure) =>
    console.error("FormGameDisplayConfig: Error loading header image:", failure),
  );

  const shown = new Set(["title", ...(category === "slide" ? ["markdown"] : ["rows", "offset", "titleImage", "filteredUnits", "direction", "sortUnit", "showAvatars", "showSubHeaders"])].map(at));
  const unitName = (id: string) => {
    const unit = units.find((u) => String(u.id) === id);
    return unit && unit.name ? unit.name : id;
  };

  const heading = (
    <>
      {stored?.name ?? working.name ?? ""}
      {" » Display "}
      {index + 1}
      {storedDisplay.title ? <span className="ml-2 text-xl text-slate-400">({storedDisplay.title})</span> : null}
    </>
  );

  return (
    <DesignFrame
      heading={heading}
      working={working}
      wide
      message={form.errors.name}
      onSave={() => void form.save(displayConfigSave(removed), shown)}
    >
      <SectionHeading>{`${titleCase(category)} Display Configuration`}</SectionHeading>
      <div className="max-w-lg">
        <FormInput
          label="Title"
          name={at("title")}
          value={typeof display.title === "string" ? display.title : ""}
          errMsg={form.errors[at("title")]}
          changeHandler={(e) => form.write(at("title"), e.target.value)}
        />
      </div>

      {category === "slide" ? (
        <div className="my-2">
          <FieldLabel>Slide Content</FieldLabel>
          <SlideEditor value={typeof display.markdown === "string" ? display.markdown : ""} onChange={(text) => form.write(at("markdown"), text)} />
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-x-8 lg:grid-cols-2">
          <div className="min-w-0">
            <div className="grid grid-cols-2 gap-x-4">
              <FormInput
                label="Number of Rows"
                name={at("rows")}
                value={countText(display.rows)}
                errMsg={form.errors[at("rows")]}
                changeHandler={(e) => form.write(at("rows"), e.target.value)}
              />
              <FormInput
                label="Skipped Top Rows"
                name={at("offset")}
                value={countText(display.offset)}
                errMsg={form.errors[at("offset")]}
                changeHandler={(e) => form.write(at("offset"), e.target.value)}
              />
            </div>

            <div className="my-2">
              <FieldLabel>Units to Show</FieldLabel>
              <div className="flex flex-wrap items-center gap-2">
                {filtered.map((id, i) => (
                  <Badge
                    key={`${id}-${i}`}
                    text={unitName(String(id))}
                    id={id}
                    actionIcon="remove"
                    handleClick={() =>
                      form.update((draft) => {
                        const d = draft.data.displays?.[index];
                        if (d && Array.isArray(d.filteredUnits)) d.filteredUnits = d.filteredUnits.filter((u) => u !== id);
                      })
                    }
                  />
                ))}
                <FormSelect
                  selections={units.filter((u) => !filtered.includes(String(u.id))).map((u) => ({ label: u.name || String(u.id), value: String(u.id) }))}
                  selectPlaceholder="Add Unit"
                  selectPrefix="add-unit"
                  resetOnSelect
                  noAvatar
                  handleSelect={(value) =>
                    form.update((draft) => {
                      const list = (draft.data.displays ??= []);
                      const d = (list[index] ??= {});
                      if (!Array.isArray(d.filteredUnits)) d.filteredUnits = [];
                      if (!d.filteredUnits.includes(value)) d.filteredUnits.push(value);
                    })
                  }
                />
              </div>
            </div>

            <div className="my-2">
              <FieldLabel>Filter Direction</FieldLabel>
              <div className="flex flex-wrap gap-3">
                <FormSelect
                  selections={directionChoices}
                  defaultValue={display.direction ?? "descending"}
                  selectLabel="Direction"
                  selectPlaceholder="Choose Direction"
                  selectPrefix="direction"
                  noAvatar
                  handleSelect={(v) => form.write(at("direction"), v)}
                />
                <FormSelect
                  selections={units.map((u) => ({ label: u.name || String(u.id), value: String(u.id) }))}
                  defaultValue={
                    display.sortUnit !== undefined && display.sortUnit !== null && display.sortUnit !== ""
                      ? String(display.sortUnit)
                      : units.length > 0
                        ? String(units[0].id)
                        : ""
                  }
                  selectLabel="Unit"
                  selectPlaceholder="Choose Unit"
                  selectPrefix="sort-unit"
                  noAvatar
                  handleSelect={(v) => form.write(at("sortUnit"), v)}
                />
              </div>
            </div>

            <div className="grid grid-cols-2 items-end gap-x-4">
              {(
                [
                  ["showAvatars", "Show Avatars"],
                  ["showSubHeaders", "Show Unit Column Headers"],
                ] as const
              ).map(([key, label]) => (
                <div key={key} className="my-2 min-w-0">
                  <FieldLabel>{label}</FieldLabel>
                  <FormSelect
                    selections={yesNo}
                    defaultValue={display[key] === true ? "true" : "false"}
                    selectLabel={label}
                    selectPlaceholder="Choose Option"
                    selectPrefix={key}
                    noAvatar
                    moreClasses="w-full"
                    handleSelect={(v) => form.write(at(key), v === "true")}
                  />
                </div>
              ))}
            </div>
          </div>

          <div className="my-2 min-w-0">
            <FieldLabel>Header Image</FieldLabel>
            <ImageBox
              name={at("titleImage")}
              fieldName="titleImage"
              src={preview}
              alt="Header preview"
              emptyText="Click to upload a header image"
              onPick={async (file) => {
                const ref = await uploadImageFile(file, "header_", stored?.snowflake ?? working.snowflake, "dataUrl", "displayConfig");
                if (ref !== undefined) form.write(at("titleImage"), ref);
                else if (file.type.startsWith("image/")) alert(FALLBACK_FAILED_ALERT);
              }}
              onRemove={() => {
                const value = display.titleImage;
                if (typeof value === "string" && value !== "") setRemoved((r) => [...r, value]);
                form.write(at("titleImage"), "");
              }}
            />
          </div>
        </div>
      )}
    </DesignFrame>
  );
}
