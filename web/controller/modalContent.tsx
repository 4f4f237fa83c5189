import type { ReactNode } from "react";

export interface ModalContentProps {
  modal: string;
  onSuccess: () => void | Promise<void>;
}

/** What each dialog id shows; an id without content opens an empty dialog. */
export function ModalContent({ modal }: ModalContentProps): ReactNode {
  switch (modal) {
    default:
      return null;
  }
}
