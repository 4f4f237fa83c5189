import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/errorText";
import { CAMERA_FRAME_POLL_MS, camera } from "./cameraCalls";

/** What the capture dialog draws, and what its buttons do. */
export interface CameraPreview {
  /** The host's camera system answered and the cameras are listed. */
  initialised: boolean;
  cameras: string[];
  selectedCamera: string;
  selectCamera: (cameraId: string) => void;
  previewing: boolean;
  /** The latest frame of the preview (a data URL), "" before the first. */
  frame: string;
  /** The photo taken, "" until then or after a retake. */
  photo: string;
  capturing: boolean;
  /** The text the dialog shows instead of the preview, "" while all is well. */
  error: string;
  /** Starts the camera system again (Retry). */
  initialise: () => Promise<void>;
  startPreview: () => Promise<void>;
  stopPreview: () => Promise<void>;
  /** Takes a photo and hands it to `keep`; a failure of either shows "Failed to capture photo". */
  capture: (keep: (photo: string) => Promise<void>) => Promise<void>;
  retake: () => void;
  frameFailed: () => void;
}

/**
 * The camera's preview as the capture dialog runs it: the camera system started when the dialog
 * opens, a preview stream polled for frames while it runs, one photo at a time, and the stream
 * stopped however the dialog closes.
 */
export function useCameraPreview(): CameraPreview {
  const [initialised, setInitialised] = useState(false);
  const [cameras, setCameras] = useState<string[]>([]);
  const [selectedCamera, setSelectedCamera] = useState("");
  const [previewing, setPreviewing] = useState(false);
  const [frame, setFrame] = useState("");
  const [photo, setPhoto] = useState("");
  const [capturing, setCapturing] = useState(false);
  const [error, setError] = useState("");

  // What the close handling and the poll read at any moment, whatever render they began in.
  const pollTimer = useRef<ReturnType<typeof setInterval> | null>(null);
  // The preview stream's id, "" while none runs.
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
      setPreviewing(true);
      setError("");
    } catch (failure) {
      console.error("Failed to start camera preview:", failure);
      setError("Failed to start camera preview: " + errorText(failure));
    }
  };

  const stopPreview = async () => {
    const streamId = streamRef.current;
    if (!streamId) return;
    if (pollTimer.current !== null) clearInterval(pollTimer.current);
    pollTimer.current = null;
    try {
      await camera.stopPreview(streamId);
      streamRef.current = "";
      if (!open.current) return;
      setPreviewing(false);
      setFrame("");
    } catch (failure) {
      console.error("Failed to stop camera preview:", failure);
      if (open.current) setError("Failed to stop camera preview");
    }
  };

  const capture = async (keep: (photo: string) => Promise<void>) => {
    if (!selectedCamera || capturePending.current) return;
    capturePending.current = true;
    setCapturing(true);
    try {
      const url = await camera.photo(selectedCamera);
      if (!open.current) return;
      setPhoto(url);
      setError("");
      await keep(url);
    } catch (failure) {
      console.error("Failed to capture photo:", failure);
      if (open.current) setError("Failed to capture photo");
    } finally {
      capturePending.current = false;
      if (open.current) setCapturing(false);
    }
  };

  return {
    initialised,
    cameras,
    selectedCamera,
    selectCamera: setSelectedCamera,
    previewing,
    frame,
    photo,
    capturing,
    error,
    initialise,
    startPreview,
    stopPreview,
    capture,
    retake: () => setPhoto(""),
    frameFailed: () => setError("Failed to load camera frame"),
  };
}
