// Page side of the host bridge. The host injects `window.__plexadromeIpc` (a raw transport)
// before any page script runs; everything else the pages use is built here on top of it.

import { errorText } from "../lib/errorText";

export type Envelope = { ok: true; value: unknown } | { ok: false; error: string };

export interface RawTransport {
  /** The label of the window this page runs in. */
  readonly label: string;
  /** Posts one call as JSON text; resolves with the host's envelope as JSON text. */
  post(message: string): Promise<string>;
  /** Adds a sink that receives every event delivered to this window. */
  subscribe(sink: (event: string, payloadJson: string) => void): void;
}

declare global {
  interface Window {
    __plexadromeIpc?: RawTransport;
  }
}

function transport(): RawTransport {
  const t = window.__plexadromeIpc;
  if (!t) throw "the host bridge is not available in this page";
  return t;
}

/**
 * Calls a host command or plugin operation. Settles exactly once: with the answered value,
 * or rejects with the host's error text itself (a string, not an Error).
 */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  let reply: string;
  try {
    reply = await transport().post(JSON.stringify({ cmd, args }));
  } catch (e) {
    throw errorText(e);
  }
  const env = JSON.parse(reply) as Envelope;
  if (env.ok) return env.value as T;
  throw env.error;
}

export function getCurrentWindowLabel(): string {
  return transport().label;
}

export interface AppEvent<T> {
  event: string;
  id: number;
  payload: T;
}
export type UnlistenFn = () => void;

type Handler = (e: AppEvent<unknown>) => void;
const handlers = new Map<number, { event: string; fn: Handler }>();
let nextHandlerId = 1;
let subscribed = false;

function ensureSubscribed() {
  if (subscribed) return;
  subscribed = true;
  transport().subscribe((event, payloadJson) => {
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      return;
    }
    for (const [id, h] of [...handlers]) {
      if (h.event === event) {
        try {
          h.fn({ event, id, payload });
        } catch (err) {
          console.error(err);
        }
      }
    }
  });
}

/** Emits an application event to every listener of that name in every window, this one included. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit", { event, payload: payload ?? null });
}

export async function listen<T>(event: string, fn: (e: AppEvent<T>) => void): Promise<UnlistenFn> {
  ensureSubscribed();
  const id = nextHandlerId++;
  handlers.set(id, { event, fn: fn as Handler });
  try {
    await invoke("plugin:event|listen", { event, handler: id });
  } catch (e) {
    handlers.delete(id);
    throw e;
  }
  return () => {
    if (!handlers.delete(id)) return;
    invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
  };
}

/** Window operations of the current window. */
export const currentWindow = {
  label: () => getCurrentWindowLabel(),
  isFullscreen: () => invoke<boolean>("plugin:window|is_fullscreen", { label: getCurrentWindowLabel() }),
  setFullscreen: (value: boolean) => invoke<null>("plugin:window|set_fullscreen", { label: getCurrentWindowLabel(), value }),
};
