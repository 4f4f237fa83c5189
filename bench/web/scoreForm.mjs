// The controller's score entry form driven from inside the page, as the operator uses it: the
// player pressed in the list, the value typed, "Add Score" pressed.

/**
 * Defines `window.__enterScore(player, unit, datum, beforePress)` in the current page (the
 * controller on a game's view): one score entered, answering once the form has taken it;
 * `beforePress` runs just before "Add Score" is pressed. Again after a reload of the page.
 */
export function installScoreEntry(app) {
  return app.exec(() => {
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    const until = async (test) => {
      for (let i = 0; i < 2000 && !test(); i++) await pause(5);
      if (!test()) throw new Error("the form did not get there");
    };
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    window.__enterScore = async (player, unit, datum, beforePress = () => {}) => {
      const form = document.querySelector("[data-score-entry]");
      await until(() => form.querySelector(`[data-player="${player}"]`));
      form.querySelector(`[data-player="${player}"]`).click();
      await until(() => form.querySelector("[data-selected-player]"));
      const input = form.querySelector(`input[name="unit_${unit}"]`);
      input.focus();
      await pause(0);
      setValue.call(input, String(datum));
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await pause(0);
      const button = [...form.querySelectorAll("button")].find((b) => b.textContent.trim() === "Add Score");
      beforePress();
      button.click();
      await until(() => !form.querySelector("[data-selected-player]"));
    };
    return true;
  });
}
