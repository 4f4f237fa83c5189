import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { quietConsole, type ConsoleSpies } from "../support/console";

vi.mock("../../../web/shell/ipc", () => ({ invoke: vi.fn() }));

import { invoke } from "../../../web/shell/ipc";
import {
  bytesToBase64,
  cameraImageFileName,
  chunkedBase64,
  getImageSrc,
  imageExtension,
  imageFileName,
  removeImageFile,
  uploadImageFile,
  type ImageReader,
} from "../../../web/images/imageFiles";

const invokeMock = vi.mocked(invoke);
const NOW = 1_700_000_000_123;

let out: ConsoleSpies;
let alertSpy: ReturnType<typeof vi.fn>;

beforeEach(() => {
  out = quietConsole();
  alertSpy = vi.fn();
  vi.stubGlobal("alert", alertSpy);
  vi.spyOn(Date, "now").mockReturnValue(NOW);
  invokeMock.mockReset();
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function picked(name: string, type = "image/png", bytes: Uint8Array = new Uint8Array([1, 2, 3])): File {
  return new File([bytes as BlobPart], name, { type });
}

/** Every console call as one line of its arguments, in order, per level. */
function lines(spy: ConsoleSpies["log"] | ConsoleSpies["warn"] | ConsoleSpies["error"]): unknown[][] {
  return spy.mock.calls;
}

describe("image file names", () => {
  it.each([
    ["photo.png", "png"],
    ["photo.JPG", "JPG"],
    ["archive.tar.WebP", "WebP"],
    ["noextension", "png"],
    ["ends with dot.", "png"],
    [".hidden", "hidden"],
    ["", "png"],
  ])("%j keeps the extension %j", (name, ext) => {
    expect(imageExtension(name)).toBe(ext);
  });

  it("builds kind, owner, time and extension", () => {
    expect(imageFileName("player_", "7123", "me.JPG", 42)).toBe("player_7123_42.JPG");
    expect(imageFileName("header_", "99", "banner", 5)).toBe("header_99_5.png");
    expect(imageFileName("bg_", "1", "a.gif")).toBe(`bg_1_${NOW}.gif`);
    for (const owner of [undefined, null, ""]) {
      expect(imageFileName("bg_", owner, "a.png", 1)).toBe("bg_unknown_1.png");
    }
  });

  it("names camera photos by snowflake, else by row id", () => {
    expect(cameraImageFileName({ snowflake: "555", id: 3 }, 10)).toBe("player_555_camera_10.jpg");
    expect(cameraImageFileName({ snowflake: "", id: 3 }, 10)).toBe("player_3_camera_10.jpg");
    expect(cameraImageFileName({ id: 4 })).toBe(`player_4_camera_${NOW}.jpg`);
  });
});

describe("bytesToBase64", () => {
  it("matches RFC 4648 vectors", () => {
    const vectors: [string, string][] = [
      ["", ""],
      ["f", "Zg=="],
      ["fo", "Zm8="],
      ["foo", "Zm9v"],
      ["foob", "Zm9vYg=="],
      ["fooba", "Zm9vYmE="],
      ["foobar", "Zm9vYmFy"],
    ];
    for (const [plain, encoded] of vectors) expect(bytesToBase64(new TextEncoder().encode(plain))).toBe(encoded);
  });

  it("encodes every byte value and lengths around the chunk size", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(bytesToBase64(all)).toBe(Buffer.from(all).toString("base64"));
    for (const len of [24575, 24576, 24577, 49151, 49152, 49153]) {
      const bytes = Uint8Array.from({ length: len }, (_, i) => (i * 7 + 3) & 255);
      expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
    }
  });

  it("encodes a picture of several megabytes in chunks", () => {
    const bytes = new Uint8Array(6 * 1024 * 1024 + 1);
    let x = 12345;
    for (let i = 0; i < bytes.length; i++) bytes[i] = (x = (x * 1103515245 + 12345) >>> 0) >>> 24;
    expect(chunkedBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });

  it("uses the engine's own encoder where there is one", () => {
    const bytes = Object.assign(new Uint8Array([1, 2, 3]), { toBase64: () => "native" });
    expect(bytesToBase64(bytes)).toBe("native");
    expect(chunkedBase64(bytes)).toBe("AQID");
  });
});

describe("uploadImageFile", () => {
  it("saves the file under its new name and answers the name", async () => {
    invokeMock.mockResolvedValue("/data/kordo/images/bg_77_x.png");
    const name = await uploadImageFile(picked("logo.GIF", "image/gif"), "bg_", "77", "dataUrl", "media");
    expect(name).toBe(`bg_77_${NOW}.GIF`);
    expect(invokeMock).toHaveBeenCalledExactlyOnceWith("save_background_image", {
      fileName: `bg_77_${NOW}.GIF`,
      imageData: "AQID",
    });
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it("sends a picture of several megabytes whole", async () => {
    const bytes = Uint8Array.from({ length: 4 * 1024 * 1024 }, (_, i) => (i >> 3) & 255);
    invokeMock.mockResolvedValue("path");
    await uploadImageFile(picked("big.png", "image/png", bytes), "header_", "1", "dataUrl", "displayConfig");
    const args = invokeMock.mock.calls[0][1] as { imageData: string };
    expect(args.imageData).toBe(Buffer.from(bytes).toString("base64"));
  });

  it.each([
    ["header", [["Header: No file selected"]]],
    ["media", [["FormGameMedia: No file selected"]]],
    ["displayConfig", []],
  ] as const)("with no file picked at the %s it stops", async (place, warnings) => {
    expect(await uploadImageFile(undefined, "bg_", "1", "dataUrl", place)).toBeUndefined();
    expect(lines(out.warn)).toEqual(warnings);
    expect(invokeMock).not.toHaveBeenCalled();
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it.each([
    ["header", [["Header: Invalid file type:", "text/plain"]]],
    ["media", [["FormGameMedia: Invalid file type:", "text/plain"]]],
    ["displayConfig", []],
  ] as const)("refuses a file that is not an image at the %s", async (place, errors) => {
    const result = await uploadImageFile(picked("notes.txt", "text/plain"), "bg_", "1", "dataUrl", place);
    expect(result).toBeUndefined();
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Please select an image file (PNG, JPG, GIF, etc.)");
    expect(lines(out.error)).toEqual(errors);
    expect(invokeMock).not.toHaveBeenCalled();
  });

  it("refuses a file without a type", async () => {
    await uploadImageFile(picked("mystery", ""), "bg_", "1", "alert", "header");
    expect(alertSpy).toHaveBeenCalledWith("Please select an image file (PNG, JPG, GIF, etc.)");
    expect(invokeMock).not.toHaveBeenCalled();
  });

  it("in alert mode a failed save alerts and changes nothing", async () => {
    invokeMock.mockRejectedValue("Failed to write image file: Not a directory (os error 20)");
    expect(await uploadImageFile(picked("a.png"), "player_", "5", "alert", "header")).toBeUndefined();
    expect(lines(out.error)).toEqual([["Header: Error uploading file:", "Failed to write image file: Not a directory (os error 20)"]]);
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Error uploading image. Please try again.");
  });

  it("in data URL mode the Media tab keeps the picture inline", async () => {
    invokeMock.mockRejectedValue("Failed to write image file: boom");
    const result = await uploadImageFile(picked("a.png", "image/png", new Uint8Array([255, 0])), "bg_", "5", "dataUrl", "media");
    expect(result).toBe("data:image/png;base64,/wA=");
    expect(lines(out.error)).toEqual([["FormGameMedia: Failed to save image:", "Failed to write image file: boom"]]);
    expect(lines(out.log)).toEqual([
      ["FormGameMedia: Attempting fallback to base64..."],
      ["FormGameMedia: Fallback - storing base64 data, length:", "data:image/png;base64,/wA=".length],
    ]);
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it("in data URL mode the display form logs its own text only", async () => {
    invokeMock.mockRejectedValue("no");
    const result = await uploadImageFile(picked("h.webp", "image/webp"), "header_", "5", "dataUrl", "displayConfig");
    expect(result).toBe("data:image/webp;base64,AQID");
    expect(lines(out.error)).toEqual([["FormGameDisplayConfig: Failed to save header image:", "no"]]);
    expect(lines(out.log)).toEqual([]);
  });

  it("keeps the field when the inline reading fails after it started", async () => {
    invokeMock.mockRejectedValue("no");
    vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementation(function (this: FileReader) {
      setTimeout(() => this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>));
    });
    expect(await uploadImageFile(picked("a.png"), "bg_", "5", "dataUrl", "media")).toBeUndefined();
    expect(out.errorTexts()).toEqual(["FormGameMedia: Failed to save image:", "FormGameMedia: FileReader error:"]);
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it("alerts when the inline reading cannot start", async () => {
    invokeMock.mockRejectedValue("no");
    const cause = new Error("cannot read");
    vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementation(() => {
      throw cause;
    });
    expect(await uploadImageFile(picked("a.png"), "bg_", "5", "dataUrl", "media")).toBeUndefined();
    expect(lines(out.error)).toEqual([
      ["FormGameMedia: Failed to save image:", "no"],
      ["FormGameMedia: Fallback also failed:", cause],
    ]);
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Failed to upload image. Please try again.");
  });

  it("gives each of two uploads its own name", async () => {
    invokeMock.mockResolvedValue("path");
    vi.mocked(Date.now).mockReturnValue(1000);
    const first = await uploadImageFile(picked("a.png"), "player_", "9", "alert", "header");
    vi.mocked(Date.now).mockReturnValue(2000);
    const second = await uploadImageFile(picked("a.png"), "player_", "9", "alert", "header");
    expect([first, second]).toEqual(["player_9_1000.png", "player_9_2000.png"]);
  });
});

describe("removeImageFile", () => {
  it("deletes a file-based picture and answers the empty text", async () => {
    invokeMock.mockResolvedValue(null);
    expect(await removeImageFile("bg_1_2.png", "media", "backgroundImage")).toBe("");
    expect(invokeMock).toHaveBeenCalledExactlyOnceWith("delete_background_image", { fileName: "bg_1_2.png" });
  });

  it("deletes no file for a data URL or an empty display header", async () => {
    expect(await removeImageFile("data:image/png;base64,AQID", "displayConfig")).toBe("");
    expect(await removeImageFile("data:image/png;base64,AQID", "media", "logoImage")).toBe("");
    expect(await removeImageFile("", "displayConfig")).toBe("");
    expect(await removeImageFile(undefined, "displayConfig")).toBe("");
    expect(invokeMock).not.toHaveBeenCalled();
  });

  it("leaves an empty Media field alone", async () => {
    expect(await removeImageFile("", "media", "logoImage")).toBeUndefined();
    expect(lines(out.warn)).toEqual([["FormGameMedia: No currentImage for logoImage found"]]);
    expect(invokeMock).not.toHaveBeenCalled();
  });

  it.each([
    ["media", "Failed to delete background image file:"],
    ["displayConfig", "Failed to delete header image file:"],
  ] as const)("at the %s a failed deletion is only a warning", async (place, text) => {
    invokeMock.mockRejectedValue("Failed to delete image file: Is a directory (os error 21)");
    expect(await removeImageFile("x.png", place, "backgroundImage")).toBe("");
    expect(lines(out.warn)).toEqual([[text, "Failed to delete image file: Is a directory (os error 21)"]]);
  });
});

describe("getImageSrc", () => {
  const readers: ImageReader[] = [
    "displayConfigPreview",
    "mediaPreview",
    "playerCard",
    "playerView",
    "scoreEntry",
    "tableAvatar",
    "backgroundImage",
    "logoImage",
    "titleImage",
  ];

  it("keeps empty values empty and data URLs as they are, without asking the host", async () => {
    for (const reader of readers) {
      expect(await getImageSrc("", reader)).toBe("");
      expect(await getImageSrc(null, reader)).toBe("");
      expect(await getImageSrc(undefined, reader)).toBe("");
      expect(await getImageSrc("data:image/gif;base64,R0lG", reader)).toBe("data:image/gif;base64,R0lG");
    }
    expect(invokeMock).not.toHaveBeenCalled();
  });

  it("reads a file name back as a data URL", async () => {
    invokeMock.mockResolvedValue("data:image/png;base64,AQID");
    for (const reader of readers) expect(await getImageSrc("bg_1_2.png", reader)).toBe("data:image/png;base64,AQID");
    expect(invokeMock).toHaveBeenCalledWith("get_background_image_data", { fileName: "bg_1_2.png" });
  });

  const missing = 'Image file not found: "/home/u/.local/share/kordo/images/gone.png"';
  const unreadable = "Failed to read image file: Permission denied (os error 13)";

  it.each<[ImageReader, string, string, unknown[][], unknown[][]]>([
    ["displayConfigPreview", missing, "gone.png", [["getImageSrc: Failed to get image data for", "gone.png", ":", missing]], []],
    [
      "mediaPreview",
      missing,
      "",
      [["getImageSrc: Failed to get image data for", "gone.png", ":", missing]],
      [["Image file missing, returning empty string:", "gone.png"]],
    ],
    [
      "mediaPreview",
      unreadable,
      "gone.png",
      [["getImageSrc: Failed to get image data for", "gone.png", ":", unreadable]],
      [["getImageSrc: fallback - returning original path:", "gone.png"]],
    ],
    ["playerCard", missing, "", [["Failed to load player avatar:", "gone.png", missing]], []],
    ["playerView", missing, "", [["Failed to load player image:", "gone.png", missing]], []],
    ["scoreEntry", missing, "", [], []],
    ["tableAvatar", missing, "", [["Failed to load player image, using generated avatar:", missing]], []],
    ["backgroundImage", missing, "", [["Failed to load background image:", "gone.png", missing]], []],
    ["logoImage", unreadable, "", [["Failed to load logo image:", "gone.png", unreadable]], []],
    ["titleImage", missing, "", [["Failed to load title image:", "gone.png", missing]], []],
  ])("%s falls back when the read fails with %j", async (reader, failure, source, errors, warnings) => {
    invokeMock.mockRejectedValue(failure);
    expect(await getImageSrc("gone.png", reader)).toBe(source);
    expect(lines(out.error)).toEqual(errors);
    expect(lines(out.warn)).toEqual(warnings);
  });

  it("matches the not-found text inside an Error too", async () => {
    invokeMock.mockRejectedValue(new Error(missing));
    expect(await getImageSrc("gone.png", "mediaPreview")).toBe("");
  });
});
