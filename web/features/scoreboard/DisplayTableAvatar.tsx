import { useEffect, useState } from "react";
import { usePlayerStore, type Player } from "../../data";
import { getImageSrc } from "../../images/imageFiles";
import { generatedAvatar } from "../../ui/avatar";

export interface DisplayTableAvatarProps {
  /** The name the row shows; also the seed when the player is not known. */
  playerName: string;
  /** The player's snowflake. When given, the picture is looked up by it, not by the name. */
  player?: string;
  isFullScreen?: boolean;
}

const AVATAR_SIZE = 80;

function generated(seed: string): string {
  try {
    return generatedAvatar(seed, AVATAR_SIZE);
  } catch {
    return "";
  }
}

function findPlayer(players: readonly Player[], snowflake: string | undefined, name: string): Player | undefined {
  if (snowflake) return players.find((p) => p.snowflake === snowflake);
  return players.find((p) => p.name === name);
}

async function avatarSource(players: readonly Player[], snowflake: string | undefined, name: string): Promise<string> {
  if (!name && !snowflake) {
    const uri = generated("unknown");
    console.log("placeholder", uri);
    return uri;
  }
  const found = findPlayer(players, snowflake, name);
  const stored = found?.data?.avatarImage;
  if (stored) {
    // The reader's fallback is "": a file that cannot be read gets the generated picture.
    const src = await getImageSrc(stored, "tableAvatar");
    if (src) return src;
  }
  return generated(found?.snowflake ?? snowflake ?? name);
}

/** One square avatar cell of a table row: the player's picture, or a generated one. */
export function DisplayTableAvatar({ playerName, player, isFullScreen = false }: DisplayTableAvatarProps) {
  const players = usePlayerStore((s) => s.players);
  const [state, setState] = useState<{ loading: boolean; src: string }>({ loading: true, src: "" });

  useEffect(() => {
    let live = true;
    // A shown picture stays until its replacement is ready, so reloads of the players never flicker.
    void avatarSource(players, player, playerName).then((src) => {
      // A late answer (the row now names someone else, or the cell is gone) is dropped.
      if (live) setState({ loading: false, src });
    });
    return () => {
      live = false;
    };
  }, [players, player, playerName]);

  const label = `${playerName} avatar`;
  return (
    <div
      aria-label={label}
      data-avatar={player ?? ""}
      className={
        "relative flex aspect-square h-full shrink-0 items-center justify-center overflow-hidden rounded " +
        // The border insets the picture; on a short row it takes less, so the picture stays.
        (isFullScreen ? "border-[length:min(2vh,25cqh)] border-transparent" : "")
      }
    >
      {state.loading ? (
        <span className="text-xs text-white">...</span>
      ) : state.src ? (
        <img src={state.src} alt={label} className="h-full w-full rounded object-cover" />
      ) : (
        <span className="text-sm font-bold text-white">{playerName ? playerName.charAt(0).toUpperCase() : "?"}</span>
      )}
    </div>
  );
}
