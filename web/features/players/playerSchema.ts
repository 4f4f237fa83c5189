import { z } from "zod";
import { nameOf } from "../../ui/formChecks";

export const playerSchema = z.object({ name: nameOf("Please supply a player name.") }).passthrough();
