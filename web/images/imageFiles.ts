// Pictures the operator gives the system: stored as files in the host's images folder and
// referred to by file name (an ImageRef), or kept inline as a data URL when saving failed.
//
//   uploadImageFile(file, prefix, owner, mode, place) -> the new ImageRef, or undefined
//   removeImageFile(value, place, fieldName?)        -> "" (the field's new value), or undefined
//   getImageSrc(value, reader)                        -> an image source, "" for "show your own fallback"
import { errorText } from "../lib/errorText";
import { invoke } from "../shell/ipc";

/** Kind of picture, the first part of its file name. */
export type ImagePrefix = "player_" | "header_" | "bg_";
/** What an upload does when saving the file fails: alert the operator, or keep the picture inline. */
export type UploadFailureMode = "alert" | "dataUrl";
/** Where an upload or removal comes from; decides the console texts. */
export type UploadPlace = "header" | "media" | "displayConfig";

export const NOT_AN_IMAGE_ALERT = "Please select an image file (PNG, JPG, GIF, etc.)";
export const AVATAR_UPLOAD_ALERT = "Error uploading image. Please try again.";
export const FALLBACK_FAILED_ALERT = "Failed to upload image. Please try again.";

const logPrefix: Record<UploadPlace, string> = {
  header: "Header: ",
  media: "FormGameMedia: ",
  displayConfig: "FormGameDisplayConfig: ",
};

// ---- file names -------------------------------------------------------------------------

/** The text after the last "." of a picked file's name, case kept; "png" when there is none. */
export function imageExtension(pickedName: string): string {
  const dot = pickedName.lastIndexOf(".");
  const ext = dot < 0 ? "" : pickedName.slice(dot + 1);
  return ext === "" ? "png" : ext;
}

/** prefix + owner (or "unknown") + "_" + milliseconds + "." + extension of the picked name. */
export function imageFileName(prefix: ImagePrefix, owner: string | null | undefined, pickedName: string, now: number = Date.now()): string {
  return `${prefix}${owner ? owner : "unknown"}_${now}.${imageExtension(pickedName)}`;
}

/** A camera photo: "player_" + the snowflake (the row id without one) + "_camera_" + ms + ".jpg". */
export function cameraImageFileName(player: { snowflake?: string | null; id: number }, now: number = Date.now()): string {
  return `player_${player.snowflake ? player.snowflake : player.id}_camera_${now}.jpg`;
}

// ---- reading and encoding ---------------------------------------------------------------

// A multiple of 3, so that every chunk encodes without padding and the pieces join into one
// valid text; small enough to stay under the engine's limit on call arguments.
const BASE64_CHUNK = 3 * 8192;

/** Standard Base64 with padding; engines without a native encoder build it chunk by chunk. */
export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === "function") return native.call(bytes);
  return chunkedBase64(bytes);
}

/** Base64 in chunks, so pictures of many megabytes never make one giant argument list. */
export function chunkedBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += BASE64_CHUNK) {
    const chunk = bytes.subarray(i, i + BASE64_CHUNK);
    parts.push(btoa(String.fromCharCode.apply(null, chunk as unknown as number[])));
  }
  return parts.join("");
}

function readBytes(file: Blob): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error("the file could not be read"));
    reader.readAsArrayBuffer(file);
  });
}

// ---- upload -------------------------------------------------------------------------------

/** Steps before any work: a file was picked and it is an image. Logs and alerts as the place does. */
export function acceptPickedImage(file: File | null | undefined, place: UploadPlace): file is File {
  if (!file) {
    if (place !== "displayConfig") console.warn(`${logPrefix[place]}No file selected`);
    return false;
  }
  if (!file.type.startsWith("image/")) {
    if (place !== "displayConfig") console.error(`${logPrefix[place]}Invalid file type:`, file.type);
    alert(NOT_AN_IMAGE_ALERT);
    return false;
  }
  return true;
}

/** Names, encodes and saves the picture; answers the new file name or throws the failure. */
export async function saveImageFile(file: File, prefix: ImagePrefix, owner: string | null | undefined): Promise<string> {
  const fileName = imageFileName(prefix, owner, file.name);
  const imageData = bytesToBase64(await readBytes(file));
  await invoke<string>("save_background_image", { fileName, imageData });
  return fileName;
}

function readAsDataUrl(file: File, place: UploadPlace): Promise<string | undefined> {
  const media = place === "media";
  return new Promise((resolve) => {
    try {
      const reader = new FileReader();
      reader.onload = () => {
        // Read as a data URL, the result is its text.
        const url = reader.result as string;
        if (media) console.log("FormGameMedia: Fallback - storing base64 data, length:", url.length);
        resolve(url);
      };
      reader.onerror = () => {
        if (media) console.error("FormGameMedia: FileReader error:", reader.error);
        resolve(undefined);
      };
      reader.readAsDataURL(file);
    } catch (e) {
      if (media) console.error("FormGameMedia: Fallback also failed:", e);
      alert(FALLBACK_FAILED_ALERT);
      resolve(undefined);
    }
  });
}

/**
 * Turns a picked file into a stored picture and answers its ImageRef: the new file name, or in
 * "dataUrl" mode the picture's data URL when saving failed. Undefined means the field keeps its value.
 */
export async function uploadImageFile(
  file: File | null | undefined,
  prefix: ImagePrefix,
  owner: string | null | undefined,
  mode: UploadFailureMode,
  place: UploadPlace,
): Promise<string | undefined> {
  if (!acceptPickedImage(file, place)) return undefined;
  try {
    return await saveImageFile(file, prefix, owner);
  } catch (failure) {
    if (mode === "alert") {
      console.error(`${logPrefix[place]}Error uploading file:`, failure);
      alert(AVATAR_UPLOAD_ALERT);
      return undefined;
    }
    if (place === "media") {
      console.error("FormGameMedia: Failed to save image:", failure);
      console.log("FormGameMedia: Attempting fallback to base64...");
    } else if (place === "displayConfig") {
      console.error("FormGameDisplayConfig: Failed to save header image:", failure);
    }
    return readAsDataUrl(file, place);
  }
}

// ---- removal ------------------------------------------------------------------------------

/**
 * Deletes the picture's file (a data URL has none) and answers the field's new value, "".
 * The Media tab passes the field's name; with no value there it answers undefined: nothing changes.
 */
export async function removeImageFile(value: string | null | undefined, place: "media" | "displayConfig", fieldName = ""): Promise<string | undefined> {
  if (!value && place === "media") {
    console.warn(`FormGameMedia: No currentImage for ${fieldName} found`);
    return undefined;
  }
  if (value && !value.startsWith("data:")) {
    try {
      await invoke("delete_background_image", { fileName: value });
    } catch (failure) {
      const what = place === "media" ? "background" : "header";
      console.warn(`Failed to delete ${what} image file:`, failure);
    }
  }
  return "";
}

// ---- source rule --------------------------------------------------------------------------

/**
 * Who shows the picture, which decides what happens when its file cannot be read:
 * - "displayConfigPreview": the stored value itself is the source;
 * - "mediaPreview": "" for a missing file, else the stored value;
 * - every other reader: "" (the caller shows its generated avatar, circle or nothing).
 */
export type ImageReader =
  "displayConfigPreview" | "mediaPreview" | "playerCard" | "playerView" | "scoreEntry" | "tableAvatar" | "backgroundImage" | "logoImage" | "titleImage";

function readFailed(value: string, reader: ImageReader, failure: unknown): string {
  switch (reader) {
    case "displayConfigPreview":
      console.error("getImageSrc: Failed to get image data for", value, ":", failure);
      return value;
    case "mediaPreview":
      console.error("getImageSrc: Failed to get image data for", value, ":", failure);
      if (errorText(failure).includes("Image file not found")) {
        console.warn("Image file missing, returning empty string:", value);
        return "";
      }
      console.warn("getImageSrc: fallback - returning original path:", value);
      return value;
    case "playerCard":
      console.error("Failed to load player avatar:", value, failure);
      return "";
    case "playerView":
      console.error("Failed to load player image:", value, failure);
      return "";
    case "scoreEntry":
      return "";
    case "tableAvatar":
      console.error("Failed to load player image, using generated avatar:", failure);
      return "";
    case "backgroundImage":
      console.error("Failed to load background image:", value, failure);
      return "";
    case "logoImage":
      console.error("Failed to load logo image:", value, failure);
      return "";
    case "titleImage":
      console.error("Failed to load title image:", value, failure);
      return "";
  }
}

/**
 * An ImageRef as an image source: "" for no image, a data URL unchanged, a file name read back
 * from the images folder as a data URL. When that read fails, the reader's rule above applies.
 */
export async function getImageSrc(value: string | null | undefined, reader: ImageReader): Promise<string> {
  if (!value) return "";
  if (value.startsWith("data:")) return value;
  try {
    const url = await invoke<string>("get_background_image_data", { fileName: value });
    return typeof url === "string" ? url : "";
  } catch (failure) {
    return readFailed(value, reader, failure);
  }
}
