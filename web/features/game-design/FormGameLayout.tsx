import { logView } from "../../lib/logView";
import { FormInput } from "../../ui/FormInput";
import { DesignFrame, SectionHeading } from "./DesignFrame";
import { countFieldText } from "./fieldText";
import { noticesFor, SAVED_EMPTY, SAVED_IN_PLACE, storedProblems } from "./notices";
import { workingRecord, type DesignSave } from "./saveFlow";
import { layoutSchema } from "./schemas";
import { soundLayout } from "./soundParts";
import { useDesignForm } from "./useDesignForm";
import { objectOf } from "./workingCopy";

const paddingFields = [
  { label: "Top Table Padding", key: "top" },
  { label: "Bottom Table Padding", key: "bottom" },
  { label: "Left Table Padding", key: "left" },
  { label: "Right Table Padding", key: "right" },
] as const;

const pathOf = (key: string) => `data.placement.paddingFrame.${key}`;
const SHOWN = new Set(paddingFields.map((f) => pathOf(f.key)));

export const layoutSave: DesignSave = {
  schema: layoutSchema,
  merge(stored, working) {
    const data = working.data;
    return {
      ...stored,
      colors: { ...objectOf(stored.colors), ...objectOf(data.colors) },
      fonts: { ...objectOf(stored.fonts), ...objectOf(data.fonts) },
      placement: { ...objectOf(stored.placement), ...objectOf(data.placement) },
    };
  },
  record: workingRecord,
};

export function FormGameLayout({ onSuccess }: { onSuccess?: () => void } = {}) {
  const form = useDesignForm(false, onSuccess, soundLayout);
  const { working } = form;
  const notices = noticesFor(storedProblems(form.stored), { placement: SAVED_IN_PLACE, colors: SAVED_EMPTY, fonts: SAVED_EMPTY });
  const frame = objectOf<Record<string, unknown>>(objectOf<Record<string, unknown>>(working.data.placement).paddingFrame);
  return (
    <DesignFrame
      heading={`${form.stored?.name ?? working.name ?? ""} Layout & Styles`}
      working={working}
      message={form.errors.name}
      notices={notices}
      onSave={() => void form.save(layoutSave, SHOWN)}
    >
      <SectionHeading>Placement</SectionHeading>
      <div className="grid grid-cols-1 gap-x-4 md:grid-cols-2">
        {paddingFields.map((f) => (
          <FormInput
            key={f.key}
            name={pathOf(f.key)}
            label={f.label}
            placeholder="0"
            value={countFieldText(frame[f.key])}
            errMsg={form.errors[pathOf(f.key)]}
            changeHandler={(e) => {
              console.log("form", logView(working));
              form.write(pathOf(f.key), e.target.value);
            }}
          />
        ))}
      </div>
    </DesignFrame>
  );
}
