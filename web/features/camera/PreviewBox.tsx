import { ImageIcon } from "lucide-react";
import type { SyntheticEvent } from "react";

export interface PreviewBoxProps {
  photo: string;
  previewing: boolean;
  frame: string;
  cameraId: string;
  onFrameLoad: () => void;
  onFrameError: (e: SyntheticEvent<HTMLImageElement>) => void;
}

const bracket = "pointer-events-none absolute h-6 w-6 border-white";

/** The live view's framing marks: corner brackets, a centre cross and the thirds. */
function Overlay({ cameraId }: { cameraId: string }) {
  return (
    <div className="pointer-events-none absolute inset-0" data-testid="camera-overlay">
      <div className="absolute inset-y-0 left-1/3 w-px bg-white/20" />
      <div className="absolute inset-y-0 left-2/3 w-px bg-white/20" />
      <div className="absolute inset-x-0 top-1/3 h-px bg-white/20" />
      <div className="absolute inset-x-0 top-2/3 h-px bg-white/20" />
      <div className={`${bracket} left-4 top-4 border-l-2 border-t-2`} />
      <div className={`${bracket} right-4 top-4 border-r-2 border-t-2`} />
      <div className={`${bracket} bottom-4 left-4 border-b-2 border-l-2`} />
      <div className={`${bracket} bottom-4 right-4 border-b-2 border-r-2`} />
      <div className="absolute left-1/2 top-1/2 h-5 w-5 -translate-x-1/2 -translate-y-1/2 opacity-60">
        <div className="absolute left-1/2 top-0 h-full w-0.5 -translate-x-1/2 bg-white" />
        <div className="absolute left-0 top-1/2 h-0.5 w-full -translate-y-1/2 bg-white" />
      </div>
      <div className="absolute left-3 top-3 flex items-center gap-1.5 rounded-full bg-green-700 px-2.5 py-0.5 text-xs font-bold tracking-wider text-white shadow">
        <span className="h-2 w-2 animate-pulse rounded-full bg-red-500" />
        LIVE
      </div>
      <div className="absolute bottom-3 left-3 max-w-[calc(100%-1.5rem)] truncate rounded bg-slate-950/75 px-2 py-0.5 text-xs text-slate-100" title={cameraId}>
        {cameraId}
      </div>
    </div>
  );
}

/** The 320 x 320 picture box: the photo, the live frame, the wait for it, or the idle text. */
export function PreviewBox({ photo, previewing, frame, cameraId, onFrameLoad, onFrameError }: PreviewBoxProps) {
  let body;
  if (photo) {
    // eslint-disable-next-line jsx-a11y/img-redundant-alt -- "Photo" tells the still from the live frame in the same box
    body = <img src={photo} alt="Captured Photo" className="h-full w-full object-cover" />;
  } else if (previewing && frame) {
    body = (
      <>
        <img src={frame} alt="Live Camera Feed" className="h-full w-full object-cover" onLoad={onFrameLoad} onError={onFrameError} />
        <Overlay cameraId={cameraId} />
      </>
    );
  } else if (previewing) {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-2 px-6 text-center">
        <ImageIcon size={56} className="animate-pulse text-green-400" aria-hidden="true" />
        <p className="text-lg font-semibold text-slate-100">🎥 Loading Video...</p>
        <p className="text-sm text-slate-300">Connecting to camera</p>
        <p className="max-w-full truncate text-xs text-slate-400" title={cameraId}>
          Camera: {cameraId}
        </p>
      </div>
    );
  } else {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-2 px-6 text-center">
        <ImageIcon size={56} className="text-slate-500" aria-hidden="true" />
        <p className="text-lg font-semibold text-slate-200">Camera Preview</p>
        <p className="text-sm text-slate-400">Click "Start Preview" to see live video</p>
        <p className="text-sm font-medium text-green-400">✓ Camera system ready</p>
      </div>
    );
  }
  return (
    <div
      className="relative mx-auto h-[320px] w-[320px] shrink-0 overflow-hidden rounded-2xl bg-slate-950 shadow-inner ring-1 ring-slate-500"
      data-testid="camera-box"
    >
      {body}
    </div>
  );
}
