import { z } from "zod";
import { nameOf } from "../../ui/formChecks";

const optionalText = z.string().optional();
const optionalTextOrNull = z.string().nullable().optional();
const optionalNumberOrNull = z.number().nullable().optional();

const displaySchema = z
  .object({
    title: optionalText,
    rows: z.number().optional(),
    offset: z.number().optional(),
    direction: z.enum(["descending", "ascending"]).optional(),
    sortUnit: z.union([z.number(), z.string()]).optional(),
    backgroundImage: optionalText,
    backgroundVideo: optionalTextOrNull,
    titleImage: optionalTextOrNull,
    category: z.enum(["table", "slide"]),
    filteredUnits: z.array(z.string()),
  })
  .passthrough();

const gameDataSchema = z
  .object({
    theme: optionalText,
    colors: z
      .object({
        background: optionalText,
        text: optionalText,
        primary: optionalText,
        secondary: optionalText,
        tertiary: optionalText,
        tableHeader: optionalText,
        tableRow: optionalText,
        tableAlt: optionalText,
      })
      .passthrough()
      .optional(),
    fonts: z.object({ header: optionalText, player: optionalText, score: optionalText }).passthrough().optional(),
    media: z
      .object({
        backgroundImage: optionalTextOrNull,
        logoImage: optionalTextOrNull,
        logoImagePosition: optionalTextOrNull,
        backgroundImageOpacity: optionalNumberOrNull,
        logoImageOpacity: optionalNumberOrNull,
        logoImageScale: optionalNumberOrNull,
        logoImageHorizontalOffset: optionalNumberOrNull,
        logoImageVerticalOffset: optionalNumberOrNull,
      })
      .passthrough()
      .optional(),
    placement: z
      .object({
        paddingFrame: z.object({ top: optionalText, bottom: optionalText, left: optionalText, right: optionalText }).passthrough().optional(),
      })
      .passthrough()
      .optional(),
    mechanics: z
      .object({
        units: z.array(z.object({ name: z.string(), type: z.string(), id: z.number() }).passthrough()).optional(),
      })
      .passthrough()
      .optional(),
    displays: z.array(displaySchema).optional(),
  })
  .passthrough();

export const gameSchema = z
  .object({
    name: nameOf("Please supply a game name."),
    description: z.string(),
    roster: z.string().nullable().optional(),
    data: gameDataSchema.optional(),
  })
  .passthrough();
