import type { Draft } from "immer";
import { useMemo, useState } from "react";
import type { ZodIssue } from "zod";
import { FALLBACK_FAILED_ALERT, removeImageFile, uploadImageFile } from "../../images/imageFiles";
import { isRecordObject, kindOf, useExperienceStore, type GameDisplay, type GameUnit } from "../../data";
import { Badge } from "../../ui/Badge";
import { FormInput } from "../../ui/FormInput";
import { FormSelect, type Selection } from "../../ui/FormSelect";
import { useStepwise } from "../../ui/useStepwise";
import { DesignFrame, FieldError, FieldLabel, SectionHeading } from "./DesignFrame";
import { countFieldText } from "./fieldText";
import { ImageBox, pendingRemovals, useImagePreview } from "./ImageBox";
import { noticesFor, SAVED_EMPTY, storedProblems } from "./notices";
import { checkText, storedIdentityRecord, type DesignSave } from "./saveFlow";
import { displayConfigSchema, displaySchema, type CheckedDisplay } from "./schemas";
import { SlideEditor } from "./SlideEditor";
import { soundDisplays } from "./soundParts";
import { useDesignForm } from "./useDesignForm";
import { objectOf, type WorkingGame } from "./workingCopy";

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

const OWN_PARTS = { displays: "Edit saves this display in a sound list in their place.", media: SAVED_EMPTY };

/**
 * When the tab opens: a list of displays that is not a list reads as an empty one, and the edited
 * display's category, when it is neither "table" nor "slide" (no field can choose one), reads as
 * a table, as the form shows it.
 */
function prepareDisplay(index: number) {
  return (draft: Draft<WorkingGame>): string[] => {
    soundDisplays(draft);
    const display = draft.data.displays?.[index];
    if (!isRecordObject(display)) return [];
    const category: unknown = display.category;
    if (category === undefined || category === null || category === "table" || category === "slide") return [];
    display.category = "table";
    const what = typeof category === "string" ? `"${category}"` : kindOf(category);
    return [`This display's stored category is ${what}, neither table nor slide: it is edited, and saved, as a table.`];
  };
}

/**
 * What is wrong with the edited display as stored, by its key: shown under each field while it
 * still holds the stored value, so a stored row count of 1e308 shows with its message and can be
 * written over.
 */
function storedChecks(display: unknown): Record<string, ZodIssue> {
  if (!isRecordObject(display)) return {};
  const checked = displaySchema.safeParse(display);
  const found: Record<string, ZodIssue> = {};
  if (!checked.success) for (const issue of checked.error.issues) if (issue.path.length > 0) found[String(issue.path[0])] ??= issue;
  return found;
}

/**
 * The most units a list offers. A list of thousands is of no use to pick from, and its control
 * costs the page far more than the units themselves (ten thousand took minutes to draw).
 */
const MOST_OFFERED = 200;

/** The units a list offers: the first ones, and the chosen one wherever it stands. */
function offered(units: readonly GameUnit[], chosen?: string): Selection[] {
  const first = units.slice(0, MOST_OFFERED);
  const extra = chosen !== undefined && !first.some((u) => String(u.id) === chosen) ? units.filter((u) => String(u.id) === chosen).slice(0, 1) : [];
  return [...first, ...extra].map((u) => ({ label: u.name || String(u.id), value: String(u.id) }));
}

/** A long stored title is cut in the heading: it is laid out whole however little of it shows. */
const headingTitle = (title: string) => (title.length > 200 ? `${title.slice(0, 200)}…` : title);

const titleCase = (word: string) => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word);

export function FormGameDisplayConfig({ onSuccess }: { onSuccess?: () => void } = {}) {
  // Fixed when the form opens: closing any dialog clears the selection's index, and the form
  // must go on editing the display it was opened for.
  const [index] = useState(() => useExperienceStore.getState().experience.subSelected ?? 0);
  const [prepare] = useState(() => prepareDisplay(index));
  const form = useDesignForm(true, onSuccess, prepare);
  const { working, stored } = form;
  const notices = [...noticesFor(storedProblems(stored), OWN_PARTS), ...form.notes];
  const [removed, setRemoved] = useState<string[]>([]);
  const at = (key: string) => `data.displays[${index}].${key}`;

  const display = objectOf<GameDisplay>((working.data.displays ?? [])[index]);
  const storedDisplay = objectOf<GameDisplay>((Array.isArray(stored?.data?.displays) ? stored.data.displays : [])[index]);
  // The display as the tab opened it, and what is wrong with it.
  const [opened] = useState(() => display);
  const [openedChecks] = useState(() => storedChecks(opened));
  /** The stored value's message, while the field still holds that value. */
  const storedMessage = (key: string) => {
    const issue = openedChecks[key];
    if (!issue || display[key] !== opened[key]) return undefined;
    return issue.code === "custom" ? issue.message : checkText({ ...issue, path: [key] });
  };
  const messageOf = (key: string) => form.errors[at(key)] ?? storedMessage(key);
  // A display without a category is a table.
  const category: string = display.category === "slide" ? "slide" : "table";
  const storedUnits = working.data.mechanics?.units;
  const units = useMemo(() => (Array.isArray(storedUnits) ? storedUnits : []).filter(isRecordObject), [storedUnits]);
  const filtered = useMemo(() => (Array.isArray(display.filteredUnits) ? display.filteredUnits : []), [display.filteredUnits]);
  const filteredSet = useMemo(() => new Set(filtered.map(String)), [filtered]);
  const namesById = useMemo(() => new Map(units.map((u) => [String(u.id), u.name])), [units]);
  const { shown: chipsShown, marker: chipsMarker } = useStepwise(filtered.length);
  const preview = useImagePreview(display.titleImage, "displayConfigPreview", undefined, (failure) =>
    console.error("FormGameDisplayConfig: Error loading header image:", failure),
  );

  const shown = new Set(
    [
      "title",
      ...(category === "slide" ? ["markdown"] : ["rows", "offset", "titleImage", "filteredUnits", "direction", "sortUnit", "showAvatars", "showSubHeaders"]),
    ].map(at),
  );
  const unitName = (id: string) => namesById.get(id) || id;
  const sortShown =
    display.sortUnit !== undefined && display.sortUnit !== null && display.sortUnit !== ""
      ? String(display.sortUnit)
      : units.length > 0
        ? String(units[0].id)
        : "";

  const heading = (
    <>
      {stored?.name ?? working.name ?? ""}
      {" » Display "}
      {index + 1}
      {typeof storedDisplay.title === "string" && storedDisplay.title ? (
        <span className="ml-2 text-xl text-slate-400">({headingTitle(storedDisplay.title)})</span>
      ) : null}
    </>
  );

  return (
    <DesignFrame
      heading={heading}
      working={working}
      wide
      message={form.errors.name}
      notices={notices}
      onSave={() => void form.save(displayConfigSave(removed), shown)}
    >
      <SectionHeading>{`${titleCase(category)} Display Configuration`}</SectionHeading>
      <div className="max-w-lg">
        <FormInput
          label="Title"
          name={at("title")}
          value={typeof display.title === "string" ? display.title : ""}
          errMsg={messageOf("title")}
          changeHandler={(e) => form.write(at("title"), e.target.value)}
        />
      </div>

      {category === "slide" ? (
        <div className="my-2">
          <FieldLabel>Slide Content</FieldLabel>
          <SlideEditor value={typeof display.markdown === "string" ? display.markdown : ""} onChange={(text) => form.write(at("markdown"), text)} />
          <FieldError message={messageOf("markdown")} />
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-x-8 lg:grid-cols-2">
          <div className="min-w-0">
            <div className="grid grid-cols-2 gap-x-4">
              <FormInput
                label="Number of Rows"
                name={at("rows")}
                value={countFieldText(display.rows)}
                errMsg={messageOf("rows")}
                changeHandler={(e) => form.write(at("rows"), e.target.value)}
              />
              <FormInput
                label="Skipped Top Rows"
                name={at("offset")}
                value={countFieldText(display.offset)}
                errMsg={messageOf("offset")}
                changeHandler={(e) => form.write(at("offset"), e.target.value)}
              />
            </div>

            <div className="my-2">
              <FieldLabel>Units to Show</FieldLabel>
              <div className="flex flex-wrap items-center gap-2">
                {filtered.slice(0, chipsShown).map((id, i) => (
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
                {chipsShown < filtered.length && <span key={`more-${chipsShown}`} ref={chipsMarker} aria-hidden="true" className="h-6 w-px" />}
                <FormSelect
                  selections={offered(units.filter((u) => !filteredSet.has(String(u.id))))}
                  selectPlaceholder="Add Unit"
                  selectPrefix="add-unit"
                  resetOnSelect
                  noAvatar
                  handleSelect={(value) =>
                    form.update((draft) => {
                      const list = (draft.data.displays ??= []);
                      if (!isRecordObject(list[index])) list[index] = {};
                      const d = list[index];
                      if (!Array.isArray(d.filteredUnits)) d.filteredUnits = [];
                      if (!d.filteredUnits.includes(value)) d.filteredUnits.push(value);
                    })
                  }
                />
              </div>
              <FieldError message={messageOf("filteredUnits")} />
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
                  selections={offered(units, sortShown)}
                  defaultValue={sortShown}
                  selectLabel="Unit"
                  selectPlaceholder="Choose Unit"
                  selectPrefix="sort-unit"
                  noAvatar
                  handleSelect={(v) => form.write(at("sortUnit"), v)}
                />
              </div>
              <FieldError message={messageOf("direction") ?? messageOf("sortUnit")} />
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
                  <FieldError message={messageOf(key)} />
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
            <FieldError message={messageOf("titleImage")} />
          </div>
        </div>
      )}
    </DesignFrame>
  );
}
