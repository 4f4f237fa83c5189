import { useCallback, useEffect, useReducer, useRef } from "react";
import type { Player } from "../../data";
import { getImageSrc } from "../../images/imageFiles";
import { generatedAvatar } from "../../ui/avatar";
import { avatarKey } from "./candidates";

export const AVATAR_SIZE = 40;

/**
 * Avatars of the listed players, resolved one at a time in list order and each only once for
 * the life of the form. Until a player's picture is in, the generated one stands for it.
 */
export function useAvatarCache(listed: readonly Player[]): (player: Pick<Player, "snowflake">) => string {
  const cache = useRef(new Map<string, string>());
  const waiting = useRef<Player[]>([]);
  const seen = useRef(new Set<string>());
  const walking = useRef(false);
  const live = useRef(true);
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    for (const player of listed) {
      const key = avatarKey(player);
      if (seen.current.has(key)) continue;
      seen.current.add(key);
      waiting.current.push(player);
    }
    if (walking.current) return;
    walking.current = true;
    void (async () => {
      try {
        let slice = performance.now();
        while (live.current && waiting.current.length > 0) {
          // Drawing pictures takes a moment each: the form stays answerable between short runs.
          if (performance.now() - slice > 8) {
            redraw();
            await new Promise((resume) => setTimeout(resume, 0));
            slice = performance.now();
          }
          const player = waiting.current.shift() as Player;
          const key = avatarKey(player);
          const stored = player.data?.avatarImage;
          let src: string;
          if (!stored) src = generatedAvatar(key, AVATAR_SIZE);
          else if (stored.startsWith("data:")) src = stored;
          else {
            // Drawn so far are shown before the wait for a file.
            redraw();
            src = (await getImageSrc(stored, "scoreEntry")) || generatedAvatar(key, AVATAR_SIZE);
          }
          cache.current.set(key, src);
        }
      } finally {
        walking.current = false;
        if (live.current) redraw();
      }
    })();
  }, [listed]);

  return useCallback((player: Pick<Player, "snowflake">) => {
    const key = avatarKey(player);
    return cache.current.get(key) ?? generatedAvatar(key, AVATAR_SIZE);
  }, []);
}
