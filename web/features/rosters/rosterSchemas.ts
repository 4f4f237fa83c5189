import { z } from "zod";
import { nameOf } from "../../ui/formChecks";

export const rosterNewSchema = z
  .object({ name: nameOf("Please supply a roster name."), description: z.string() })
  .passthrough();

export const rosterEditSchema = rosterNewSchema
  .extend({ allow: z.array(z.string()), deny: z.array(z.string()) })
  .passthrough();
