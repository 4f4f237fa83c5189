import * as Menubar from "@radix-ui/react-menubar";
import * as Separator from "@radix-ui/react-separator";
import { Camera, IdCard, Image, Menu, Pencil, Trash2 } from "lucide-react";
import { useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { useExperienceStore, type Player } from "../../data";
import { uploadAvatarFromHeader } from "../../images/headerUpload";
import { IconButton } from "../../ui/IconButton";
import { menuItem, menuPanel } from "../../ui/menuStyles";
import { getRecordType, getSelectedRecord, goBackToList, recordMenuModals } from "../../ui/records";

const fallbackTitle = "PLEXADROME • High Scores Made Easy!";

function MenuItem({ icon, children, onSelect }: { icon: ReactNode; children: ReactNode; onSelect: () => void }) {
  return (
    <Menubar.Item onSelect={onSelect} className={menuItem}>
      <span className="text-slate-300">{icon}</span>
      {children}
    </Menubar.Item>
  );
}

export function Header() {
  const selected = useExperienceStore((s) => s.experience.selected);
  const setExpView = useExperienceStore((s) => s.setExpView);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const [uploading, setUploading] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const record = getSelectedRecord<{ name?: string }>(selected);
  const kind = getRecordType(record);
  const title = record?.name ? record.name : fallbackTitle;
  const menu = kind === "null" ? undefined : recordMenuModals[kind];

  const onFilePicked = (e: ChangeEvent<HTMLInputElement>) => {
    const chooser = e.currentTarget;
    void uploadAvatarFromHeader(chooser.files?.[0], kind === "player" ? (record as Player) : undefined, {
      setUploading,
      clearChooser: () => {
        chooser.value = "";
      },
    });
  };

  return (
    <header className="flex min-h-20 w-full items-center gap-4 bg-slate-900 px-4 shadow-md">
      <input ref={fileInput} type="file" accept="image/*" className="hidden" onChange={onFilePicked} data-testid="header-file" />
      <div className="min-w-20" />
      <h1 className="flex-1 truncate text-3xl font-bold tracking-tight text-slate-50" title={title}>
        {title}
      </h1>
      {menu && (
        <>
          <Menubar.Root className="flex">
            <Menubar.Menu>
              <Menubar.Trigger className="inline-flex h-10 items-center gap-2 rounded-full bg-slate-800 px-4 font-semibold text-slate-100 ring-1 ring-slate-600 outline-none transition hover:bg-slate-700 hover:ring-slate-400 focus-visible:ring-2 focus-visible:ring-sky-400 data-[state=open]:bg-slate-700 data-[state=open]:ring-sky-400">
                <Menu size={18} />
                Options
              </Menubar.Trigger>
              <Menubar.Portal>
                <Menubar.Content align="end" sideOffset={8} className={`${menuPanel} min-w-[150px]`}>
                  <MenuItem icon={<Pencil size={16} />} onSelect={() => setExpModal(menu.edit)}>
                    Edit
                  </MenuItem>
                  <MenuItem icon={<Trash2 size={16} />} onSelect={() => setExpModal(menu.delete)}>
                    Delete
                  </MenuItem>
                  {kind === "player" && (
                    <>
                      <Menubar.Separator className="my-1 h-px bg-slate-600" />
                      <MenuItem icon={<Image size={16} />} onSelect={() => fileInput.current?.click()}>
                        {uploading ? "Uploading..." : "Upload Image"}
                      </MenuItem>
                      {/* Both picture entries read "Uploading..." while an upload runs: the avatar is busy, whichever entry the operator looks at. */}
                      <MenuItem icon={<Camera size={16} />} onSelect={() => setExpModal("capturePhoto")}>
                        {uploading ? "Uploading..." : "Capture Photo"}
                      </MenuItem>
                      <MenuItem icon={<IdCard size={16} />} onSelect={() => setExpModal("manageAlternateIds")}>
                        Alternate IDs
                      </MenuItem>
                    </>
                  )}
                </Menubar.Content>
              </Menubar.Portal>
            </Menubar.Menu>
          </Menubar.Root>
          <Separator.Root orientation="vertical" decorative className="h-10 w-px bg-slate-600" />
          <IconButton uiIcon="back" label="Back" clickHandler={() => goBackToList(record, setExpView, setExpModal, setExpSelected)} />
        </>
      )}
    </header>
  );
}
