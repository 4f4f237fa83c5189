import { create } from "zustand";
import { defaultExperience } from "../defaults";
import type { ExperienceState, ExpModal, ExpSubView, ExpView, SelectedRecord } from "../types";

export interface ExperienceStore {
  experience: ExperienceState;
  loading: boolean;
  error: string | null;
  setExpView(view: ExpView): void;
  setExpSubView(subView: ExpSubView): void;
  setExpModal(modal: ExpModal): void;
  setExpSelected(selected: SelectedRecord): void;
  setExpSubSelected(subSelected: number | null): void;
}

export const useExperienceStore = create<ExperienceStore>()((set) => ({
  experience: defaultExperience,
  loading: false,
  error: null,
  // A new view always opens on its first tab.
  setExpView: (view) => set((s) => ({ experience: { ...s.experience, view, subView: "main" } })),
  setExpSubView: (subView) => set((s) => ({ experience: { ...s.experience, subView } })),
  setExpModal: (modal) => set((s) => ({ experience: { ...s.experience, modal } })),
  // A display index belongs to the record it was chosen in.
  setExpSelected: (selected) => set((s) => ({ experience: { ...s.experience, selected, subSelected: null } })),
  setExpSubSelected: (subSelected) => set((s) => ({ experience: { ...s.experience, subSelected } })),
}));
