import { Camera, Check, Play, RotateCcw, Square, Trash2 } from "lucide-react";
import { type ReactNode, type SyntheticEvent } from "react";
import { useExperienceStore } from "../../data";
import { FormFrame } from "../../ui/FormFrame";
import { FormSelect } from "../../ui/FormSelect";
import { ScrollBox } from "../../ui/ScrollBox";
import { savePhotoAsAvatar } from "./cameraCalls";
import { PreviewBox } from "./PreviewBox";
import { useCameraPreview } from "./useCameraPreview";

export interface CapturePhotoDialogProps {
  onSuccess?: () => void;
}

// One width for every state, so the dialog keeps its size from the first text to the photo.
const contentWidth = "w-[34rem] max-w-full";

// The viewport less 250 px, and never more than the dialog frame leaves inside its own 90 % of
// the window, so on a short window this area scrolls rather than the whole dialog.
const scrollHeight = "min(calc(100vh - 250px), calc(90vh - 232px))";

const tone = {
  green: "bg-green-700 hover:bg-green-800 ring-green-400/60",
  red: "bg-red-600 hover:bg-red-700 ring-red-400/60",
  yellow: "bg-yellow-500 hover:bg-yellow-400 ring-yellow-300/60 text-slate-950",
  blue: "bg-sky-700 hover:bg-sky-800 ring-sky-400/60",
};

function ActionButton({
  color,
  icon,
  children,
  onClick,
  disabled = false,
}: {
  color: keyof typeof tone;
  icon: ReactNode;
  children: ReactNode;
  onClick: () => void;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className={
        "inline-flex h-11 items-center gap-2 whitespace-nowrap rounded-full px-5 font-semibold text-white shadow-md ring-1 transition " +
        "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-white disabled:cursor-not-allowed disabled:opacity-40 " +
        tone[color]
      }
    >
      {icon}
      <span>{children}</span>
    </button>
  );
}

/** Dialog "capturePhoto": a live preview of a camera and one photo as the selected player's avatar. */
export function CapturePhotoDialog({ onSuccess }: CapturePhotoDialogProps) {
  const player = useExperienceStore((s) => s.experience.selected.player);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const setExpModal = useExperienceStore((s) => s.setExpModal);

  const preview = useCameraPreview();
  const { initialised, cameras, selectedCamera, previewing, frame, photo, capturing, error } = preview;

  const captureAndSave = () =>
    preview.capture(async (url) => {
      if (!player) return;
      const updated = await savePhotoAsAvatar(url, player);
      setExpSelected({ player: updated });
      onSuccess?.();
    });

  const done = () => {
    if (previewing) void preview.stopPreview();
    setExpModal("none");
    onSuccess?.();
  };

  const onFrameLoad = () => console.log("Frame loaded successfully");
  const onFrameError = (e: SyntheticEvent<HTMLImageElement>) => {
    console.error("Image load error:", e);
    preview.frameFailed();
  };

  let content: ReactNode;
  if (error) {
    content = (
      <div className={`${contentWidth} flex flex-col items-center gap-4 px-6 py-10 text-center`} data-testid="camera-error">
        <p className="max-w-full break-words text-lg font-medium text-red-400">{error}</p>
        <ActionButton color="blue" icon={<RotateCcw size={18} aria-hidden="true" />} onClick={() => void preview.initialise()}>
          Retry
        </ActionButton>
      </div>
    );
  } else if (!initialised) {
    content = <p className={`${contentWidth} px-6 py-10 text-center text-lg text-slate-200`}>Initializing camera system...</p>;
  } else {
    content = (
      <ScrollBox className={contentWidth} style={{ maxHeight: scrollHeight }}>
        <div className="flex flex-col items-center gap-2 px-5 py-[15px]">
          <div className="flex w-full flex-col items-center gap-1">
            <p className="font-medium text-slate-100">Select Camera ({cameras.length} detected):</p>
            <FormSelect
              selections={cameras.map((c) => ({ label: c, value: c }))}
              defaultValue={selectedCamera}
              handleSelect={preview.selectCamera}
              selectPlaceholder="Select a camera"
              selectPrefix="camera"
              noAvatar
              moreClasses="w-full"
            />
            <p className="max-w-full truncate text-sm text-slate-300" title={selectedCamera}>
              Current selection: {selectedCamera || "None"}
            </p>
          </div>
          <PreviewBox photo={photo} previewing={previewing} frame={frame} cameraId={selectedCamera} onFrameLoad={onFrameLoad} onFrameError={onFrameError} />
          {player && (
            <p className="max-w-full truncate text-slate-200">
              Capturing photo for: <strong className="font-bold text-white">{player.name}</strong>
            </p>
          )}
        </div>
      </ScrollBox>
    );
  }

  let buttons: ReactNode = null;
  if (initialised && !error) {
    buttons = (
      <>
        {photo ? (
          <ActionButton color="yellow" icon={<Trash2 size={18} aria-hidden="true" />} onClick={preview.retake}>
            Retake Photo
          </ActionButton>
        ) : previewing ? (
          <ActionButton color="red" icon={<Square size={18} aria-hidden="true" />} onClick={() => void preview.stopPreview()}>
            Stop Preview
          </ActionButton>
        ) : (
          <ActionButton color="green" icon={<Play size={18} aria-hidden="true" />} onClick={() => void preview.startPreview()} disabled={!selectedCamera}>
            Start Preview
          </ActionButton>
        )}
        {photo ? (
          <ActionButton color="green" icon={<Check size={18} aria-hidden="true" />} onClick={done}>
            Done
          </ActionButton>
        ) : previewing ? (
          <ActionButton
            color="blue"
            icon={<Camera size={18} aria-hidden="true" />}
            onClick={() => void captureAndSave()}
            disabled={!selectedCamera || capturing}
          >
            Capture &amp; Save Avatar
          </ActionButton>
        ) : null}
      </>
    );
  }

  return (
    <FormFrame title="Capture Photo" content={content}>
      {buttons}
    </FormFrame>
  );
}
