// Where the focus goes when a dialog closes: back to the control that opened it. The lists draw
// themselves anew while they reload after a dialog (their "Loading..." line takes their place), so
// the opener is remembered by what it is, not only as an element, and found again once the lists
// stand; when it is gone for good (a deleted record, a new record's view) the focus waits on the
// fallback, the main area.

const CONTROL = 'button, a[href], input:not([type="hidden"]), select, textarea, [role="button"], [role="menuitem"], [tabindex]:not([tabindex="-1"])';

/** What tells a control from the others: its element, role and name, and which of its like it was. */
export interface ControlMark {
  tag: string;
  role: string | null;
  name: string;
  index: number;
}

function nameOf(el: Element): string {
  return (el.getAttribute("aria-label") ?? el.textContent ?? "").trim();
}

function likeControls(tag: string, role: string | null, name: string, root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(tag)].filter((e) => e.getAttribute("role") === role && nameOf(e) === name && !e.closest('[role="dialog"]'));
}

export function markOf(el: HTMLElement, root: ParentNode = document): ControlMark {
  const tag = el.tagName.toLowerCase();
  const role = el.getAttribute("role");
  const name = nameOf(el);
  return { tag, role, name, index: Math.max(0, likeControls(tag, role, name, root).indexOf(el)) };
}

function canTakeFocus(el: HTMLElement): boolean {
  // checkVisibility is missing only where nothing is laid out (a test document): count it visible.
  const visible = typeof el.checkVisibility === "function" ? el.checkVisibility() : true;
  return el.isConnected && !el.hasAttribute("disabled") && visible;
}

/** The control a mark was taken from, or the one drawn in its place; none when it is gone. */
export function findMarked(mark: ControlMark, root: ParentNode = document): HTMLElement | null {
  const like = likeControls(mark.tag, mark.role, mark.name, root).filter(canTakeFocus);
  return like[Math.min(mark.index, like.length - 1)] ?? null;
}

/**
 * The control that an interaction with `target` opens a dialog from: a menu's item stands for the
 * menu's trigger (the menu closes as the dialog opens); anything inside a dialog opens none.
 */
export function openerOf(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element) || target.closest('[role="dialog"]')) return null;
  const menu = target.closest('[role="menu"]');
  if (menu) {
    const trigger = menu.getAttribute("aria-labelledby");
    return trigger ? document.getElementById(trigger) : null;
  }
  return target.closest<HTMLElement>(CONTROL);
}

export interface FocusReturn {
  /** Starts following the page's presses and focus; answers the function that stops it. */
  attach(): () => void;
  /** Remembers the opener; called when a dialog opens. */
  opened(): void;
  /** Tells what the closing reloads: the opener is looked for again once it is done. */
  reloading(done: Promise<unknown>): void;
  /** Puts the focus back. */
  closed(): void;
}

/** Follows the page's last pressed or focused control, and brings the focus back to it after a dialog. */
export function createFocusReturn(fallback: () => HTMLElement | null): FocusReturn {
  let last: HTMLElement | null = null;
  let settled: Promise<unknown> = Promise.resolve();
  let opener: { el: HTMLElement; mark: ControlMark } | null = null;
  let placed: HTMLElement | null = null;
  let round = 0;

  const note = (e: Event) => {
    const control = openerOf(e.target);
    if (control) last = control;
  };

  // The operator has moved on when the focus is anywhere but where it was put, or nowhere.
  const untouched = () => {
    const active = document.activeElement;
    return active === null || active === document.body || active === placed;
  };

  const place = (back: NonNullable<typeof opener>): boolean => {
    const el = canTakeFocus(back.el) ? back.el : findMarked(back.mark);
    if (!el) return false;
    el.focus();
    placed = el;
    return true;
  };

  return {
    attach() {
      document.addEventListener("pointerdown", note, true);
      document.addEventListener("focusin", note, true);
      return () => {
        document.removeEventListener("pointerdown", note, true);
        document.removeEventListener("focusin", note, true);
      };
    },
    opened() {
      round++;
      settled = Promise.resolve();
      const el = last ?? openerOf(document.activeElement);
      opener = el ? { el, mark: markOf(el) } : null;
    },
    reloading(done) {
      settled = done;
    },
    closed() {
      const back = opener;
      opener = null;
      const mine = ++round;
      placed = null;
      if (!back || !place(back)) {
        placed = fallback();
        placed?.focus();
      }
      if (!back) return;
      // Once the reloaded lists are drawn, the opener (or the control drawn in its place) takes the
      // focus again, unless the operator has put it somewhere meanwhile or another dialog opened.
      const retry = () => {
        if (mine !== round || !untouched()) return;
        if (place(back)) return;
        if (document.activeElement === document.body) {
          placed = fallback();
          placed?.focus();
        }
      };
      const watch = new MutationObserver(retry);
      watch.observe(document.body, { childList: true, subtree: true });
      void settled
        .catch(() => undefined)
        .then(() => new Promise((r) => setTimeout(r, 0)))
        .then(() => {
          watch.disconnect();
          retry();
        });
    },
  };
}
