import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { FormGameLayout } from "../../../../web/features/game-design/FormGameLayout";
import { FormGameMedia } from "../../../../web/features/game-design/FormGameMedia";
import { experience, harness, installStoreHarness } from "../../support/storeHarness";
import { save, selectGame, storedData, updates } from "./support";

installStoreHarness();

const calls = (cmd: string) => harness.bridge.calls.filter((c) => c.cmd === cmd);

describe("media", () => {
  it("a game without media shows the defaults and saves an empty media object", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "x" }, { name: "Qz" });
    render(<FormGameMedia />);
    for (const label of [
      "Background Image Opacity (100%)",
      "Logo Image Opacity (100%)",
      "Logo Image Horizontal Offset (0%)",
      "Logo Image Vertical Offset (0%)",
      "Logo Image Scale (25%)",
    ]) {
      expect(screen.getByLabelText(label)).toBeInTheDocument();
    }
    expect(screen.getByLabelText("Logo Image Position")).toHaveValue("center");
    await save(user);
    // The media tab has no rule on the name.
    expect(storedData()).toMatchObject({ theme: "x", media: {} });
  });

  it("sliders store whole numbers, a stored 0 stays 0, and the position its value", async () => {
    const user = userEvent.setup();
    await selectGame({ media: { logoImageScale: 0, other: "kept" } });
    const { unmount } = render(<FormGameMedia />);
    expect(screen.getByLabelText("Logo Image Scale (0%)")).toHaveValue("0");
    fireEvent.change(screen.getByLabelText("Background Image Opacity (100%)"), { target: { value: "0" } });
    expect(screen.getByLabelText("Background Image Opacity (0%)")).toHaveValue("0");
    fireEvent.change(screen.getByLabelText("Logo Image Horizontal Offset (0%)"), { target: { value: "12" } });
    await user.selectOptions(screen.getByLabelText("Logo Image Position"), "Bottom Right");
    await save(user);
    expect(storedData().media).toEqual({
      logoImageScale: 0,
      other: "kept",
      backgroundImageOpacity: 0,
      logoImageHorizontalOffset: 12,
      logoImagePosition: "bottom right",
    });
    unmount();
    render(<FormGameMedia />);
    expect(screen.getByLabelText("Background Image Opacity (0%)")).toHaveValue("0");
  });

  it("an out-of-range stored value is refused under its slider and nothing is written", async () => {
    const user = userEvent.setup();
    await selectGame({ media: { logoImageScale: 80 } });
    render(<FormGameMedia />);
    await save(user);
    expect(await screen.findByText("Must be between 0 and 50")).toBeInTheDocument();
    expect(updates()).toHaveLength(0);
  });

  it("an upload writes bg_<snowflake>_<ms>.<ext>; a failing file save falls back to the data URL", async () => {
    const user = userEvent.setup();
    harness.bridge.handle("save_background_image", () => null);
    harness.bridge.handle("get_background_image_data", () => "data:image/png;base64,AA==");
    await selectGame({});
    render(<FormGameMedia />);
    const picture = new File([new Uint8Array([137, 80, 78, 71])], "Logo.PNG", { type: "image/png" });
    await user.upload(screen.getByTestId("chooser-backgroundImage"), picture);
    await screen.findByAltText("Background preview");
    harness.bridge.failOn("save_background_image", "disk full");
    await user.upload(screen.getByTestId("chooser-logoImage"), picture);
    await screen.findByAltText("Logo preview");
    await save(user);
    const media = storedData().media;
    expect(media.backgroundImage).toMatch(/^bg_11_\d+\.PNG$/);
    expect(media.logoImage).toMatch(/^data:image\/png;base64,/);
  });

  it("a removed image's file is deleted only after the save; leaving unsaved keeps it", async () => {
    const user = userEvent.setup();
    harness.bridge.handle("get_background_image_data", () => "data:image/png;base64,AA==");
    await selectGame({ media: { backgroundImage: "bg_11_1.png", logoImage: "bg_11_2.png" } });
    const first = render(<FormGameMedia />);
    await user.click(within(await screen.findByAltText("Background preview")).getRemove());
    expect(screen.getByText("Click to upload a background image")).toBeInTheDocument();
    first.unmount();
    expect(calls("delete_background_image")).toHaveLength(0);
    expect(storedData().media.backgroundImage).toBe("bg_11_1.png");

    render(<FormGameMedia />);
    await user.click(within(await screen.findByAltText("Background preview")).getRemove());
    await save(user);
    await waitFor(() => expect(calls("delete_background_image").map((c) => c.args)).toEqual([{ fileName: "bg_11_1.png" }]));
    expect(storedData().media).toEqual({ backgroundImage: "", logoImage: "bg_11_2.png" });
  });
});

/** The remove button on a preview. */
function within(preview: HTMLElement) {
  return { getRemove: () => preview.parentElement!.querySelector<HTMLElement>("button[title='Remove image']")! };
}

describe("layout", () => {
  it("stores paddings as typed text, over absent colours, fonts and placement", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "x" });
    render(<FormGameLayout />);
    await user.type(screen.getByLabelText("Top Table Padding"), "5");
    await save(user);
    expect(storedData()).toEqual({ theme: "x", colors: {}, fonts: {}, placement: { paddingFrame: { top: "5" } } });
    expect(experience().subView).toBe("main");
  });

  it("shows a stored 0 as an empty field and keeps the other paddings", async () => {
    const user = userEvent.setup();
    await selectGame({ placement: { paddingFrame: { top: 0, left: "2" }, other: 1 }, colors: { text: "#fff" } });
    render(<FormGameLayout />);
    expect(screen.getByLabelText("Top Table Padding")).toHaveValue("");
    await user.type(screen.getByLabelText("Right Table Padding"), "3");
    await save(user);
    expect(storedData()).toMatchObject({ colors: { text: "#fff" }, placement: { paddingFrame: { top: 0, left: "2", right: "3" }, other: 1 } });
  });

  it.each([["10px", "Top Table Padding", "Must be a plain number, such as 5"]])(
    "%j is refused under its field and nothing is written",
    async (typed, label, message) => {
      const user = userEvent.setup();
      await selectGame({});
      render(<FormGameLayout />);
      await user.type(screen.getByLabelText(label), typed);
      await save(user);
      expect(await screen.findByText(message)).toBeInTheDocument();
      expect(updates()).toHaveLength(0);
    },
  );

  it("refuses a game whose name is shorter than 3 characters", async () => {
    const user = userEvent.setup();
    await selectGame({}, { name: "Qz" });
    render(<FormGameLayout />);
    await save(user);
    expect(await screen.findByRole("alert")).toHaveTextContent("Please supply a game name.");
    expect(updates()).toHaveLength(0);
  });
});
