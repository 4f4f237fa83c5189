// Shared controls and helpers of the controller page.
export { Badge, type BadgeProps } from "./Badge";
export { FormFrame, type FormFrameProps } from "./FormFrame";
export { FormInput, type FormInputProps } from "./FormInput";
export { FormSelect, type FormSelectProps, type Selection } from "./FormSelect";
export { IconButton, type IconButtonProps } from "./IconButton";
export { ItemList, type ItemListProps } from "./ItemList";
export { ScrollBox } from "./ScrollBox";
export { MenuButton } from "./MenuButton";
export { WedgeIcon, QrCodeIcon, UiIcon, BadgeIcon, GameShapesIcon } from "./icons";
export { generatedAvatar } from "./avatar";
export {
  findBySnowflake,
  getRecordType,
  getSelectedRecord,
  goBackToList,
  listViewOf,
  recordMenuModals,
  refetchAll,
  toTitleCase,
  type RecordKind,
} from "./records";
export { useSelectedRecord } from "./useSelectedRecord";
export { matchesPlayerSearch } from "./playerSearch";
export { badgeColorClasses, rosterColorClass } from "./rosterColor";
