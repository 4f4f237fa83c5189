import { Camera, Check, Play, RotateCcw, Square, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode, type SyntheticEvent } from "react";
import { useExperienceStore } from "../../data";
import { errorText } from "../../lib/errorText";
import { FormFrame } from "../../ui/FormFrame";
import { FormSelect } from "../../ui/FormSelect";
import { ScrollBox } from "../../ui/ScrollBox";
import { CAMERA_FRAME_POLL_MS, camera, savePhotoAsAvatar } from "./cameraCalls";
import { PreviewBox } from "./PreviewBox";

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

  const [initialised, setInitialised] = useState(false);
  const [cameras, setCameras] = useState<string[]>([]);
  const [selectedCamera, setSelectedCamera] = useState("");
  const [previewing, setPreviewing] = useState(false);
  const [streamId, setStreamId] = useState("");
  const [frame, setFrame] = useState("");
  const [photo, setPhoto] = useState("");
  const [capturing, setCapturing] = useState(false);
  const [error, setError] = useState("");

  // What the close handling and the poll read at any moment, whatever render they began in.
  const pollTimer = useRef<ReturnType<typeof setInterval> | null>(null);
  const streamRef = useRef("");
  const framePending = useRef(false);
  // Set from the press until the photo is stored: a second press would write a second file.
  const capturePending = useRef(false);
  const open = useRef(true);

  const initialise = useCallback(async () => {
    try {
      await camera.initialize();
      const list = await camera.list();
      if (!open.current) return;
      setCameras(list);
      if (list.length > 0) setSelectedCamera(list[0]);
      setInitialised(true);
      setError("");
    } catch (failure) {
      console.error("Failed to initialize camera system:", failure);
      if (open.current) setError("Failed to initialize camera system");
    }
  }, []);

  useEffect(() => {
    open.current = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the state is set once the host has answered
    void initialise();
    return () => {
      // Every close (Done, the close button, Escape, a press outside) ends here.
      open.current = false;
      if (pollTimer.current !== null) clearInterval(pollTimer.current);
      pollTimer.current = null;
      const held = streamRef.current;
      streamRef.current = "";
      if (held) camera.stopPreview(held).catch((failure) => console.error("Failed to stop camera preview:", failure));
    };
  }, [initialise]);

  // The poll asks for the camera chosen when the preview started, one request at a time: a tick
  // that finds the last request still pending is skipped, so slow answers never pile up, and
  // that request, once answered, is followed at once instead of at the tick after.
  useEffect(() => {
    if (!previewing || !selectedCamera || pollTimer.current !== null) return;
    const cameraId = selectedCamera;
    let tickMissed = false;
    const polling = () => pollTimer.current === timer;
    const request = async () => {
      if (framePending.current) {
        tickMissed = true;
        return;
      }
      framePending.current = true;
      tickMissed = false;
      try {
        const url = await camera.frame(cameraId);
        if (open.current && polling()) setFrame(url);
      } catch (failure) {
        console.error("Failed to fetch camera frame:", failure);
        if (open.current && polling()) setError("Frame error: " + errorText(failure));
      } finally {
        framePending.current = false;
        if (tickMissed && open.current && polling()) void request();
      }
    };
    const timer = setInterval(() => void request(), CAMERA_FRAME_POLL_MS);
    pollTimer.current = timer;
    void request();
  }, [previewing, selectedCamera]);

  const startPreview = async () => {
    if (!selectedCamera) return;
    try {
      const id = await camera.startPreview(selectedCamera);
      if (!open.current) {
        void camera.stopPreview(id).catch((failure) => console.error("Failed to stop camera preview:", failure));
        return;
      }
      streamRef.current = id;
      setStreamId(id);
      setPreviewing(true);
      setError("");
    } catch (failure) {
      console.error("Failed to start camera preview:", failure);
      setError("Failed to start camera preview: " + errorText(failure));
    }
  };

  const stopPreview = async () => {
    if (!streamId) return;
    if (pollTimer.current !== null) clearInterval(pollTimer.current);
    pollTimer.current = null;
    try {
      await camera.stopPreview(streamId);
      streamRef.current = "";
      if (!open.current) return;
      setPreviewing(false);
      setStreamId("");
      setFrame("");
    } catch (failure) {
      console.error("Failed to stop camera preview:", failure);
      if (open.current) setError("Failed to stop camera preview");
    }
  };

  const captureAndSave = async () => {
    if (!selectedCamera || capturePending.current) return;
    capturePending.current = true;
    setCapturing(true);
    try {
      const url = await camera.photo(selectedCamera);
      if (!open.current) return;
      setPhoto(url);
      setError("");
      if (player) {
        const updated = await savePhotoAsAvatar(url, player);
        setExpSelected({ player: updated });
        onSuccess?.();
      }
    } catch (failure) {
      console.error("Failed to capture photo:", failure);
      if (open.current) setError("Failed to capture photo");
    } finally {
      capturePending.current = false;
      if (open.current) setCapturing(false);
    }
  };

  const done = () => {
    if (previewing) void stopPreview();
    setExpModal("none");
    onSuccess?.();
  };

  const onFrameLoad = () => console.log("Frame loaded successfully");
  const onFrameError = (e: SyntheticEvent<HTMLImageElement>) => {
    console.error("Image load error:", e);
    setError("Failed to load camera frame");
  };

  let content: ReactNode;
  if (error) {
    content = (
      <div className={`${contentWidth} flex flex-col items-center gap-4 px-6 py-10 text-center`} data-testid="camera-error">
        <p className="max-w-full break-words text-lg font-medium text-red-400">{error}</p>
        <ActionButton color="blue" icon={<RotateCcw size={18} aria-hidden="true" />} onClick={() => void initialise()}>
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
              handleSelect={setSelectedCamera}
              selectPlaceholder="Select a camera"
              selectPrefix="camera"
              noAvatar
              moreClasses="w-full"
            />
            <p className="max-w-full truncate text-sm text-slate-300" title={selectedCamera}>
              Current selection: {selectedCamera || "None"}
            </p>
          </div>
          <PreviewBox
            photo={photo}
            previewing={previewing}
            frame={frame}
            cameraId={selectedCamera}
            onFrameLoad={onFrameLoad}
            onFrameError={onFrameError}
          />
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
          <ActionButton color="yellow" icon={<Trash2 size={18} aria-hidden="true" />} onClick={() => setPhoto("")}>
            Retake Photo
          </ActionButton>
        ) : previewing ? (
          <ActionButton color="red" icon={<Square size={18} aria-hidden="true" />} onClick={() => void stopPreview()}>
            Stop Preview
          </ActionButton>
        ) : (
          <ActionButton color="green" icon={<Play size={18} aria-hidden="true" />} onClick={() => void startPreview()} disabled={!selectedCamera}>
            Start Preview
          </ActionButton>
        )}
        {photo ? (
          <ActionButton color="green" icon={<Check size={18} aria-hidden="true" />} onClick={done}>
            Done
          </ActionButton>
        ) : previewing ? (
          <ActionButton color="blue" icon={<Camera size={18} aria-hidden="true" />} onClick={() => void captureAndSave()} disabled={!selectedCamera || capturing}>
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
