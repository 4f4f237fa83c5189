import { createContext } from "react";

/**
 * The id that the dialog host names its dialog by: the form frame shown inside a dialog puts it on
 * its heading, so the dialog is called what its heading says.
 */
export const DialogTitleId = createContext<string | undefined>(undefined);
