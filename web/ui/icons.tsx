import {
  Bookmark,
  CircleMinus,
  CirclePlus,
  CircleQuestionMark,
  CircleUser,
  CircleX,
  Hash,
  Image,
  Menu,
  Rocket,
  Settings,
  Slice,
  SlidersHorizontal,
  Star,
  Table,
  User,
} from "lucide-react";
import type { ReactElement, SVGProps } from "react";

type IconProps = { size?: number | string; className?: string };

/** Circle, cross, triangle and square: the picture for games. */
export function GameShapesIcon({ size = 24, className }: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
      aria-hidden="true"
    >
      <circle cx="6.5" cy="6.5" r="3.5" />
      <path d="M14.5 3.5l6 6M20.5 3.5l-6 6" />
      <path d="M6.5 13.5l4 7h-8z" />
      <rect x="14" y="14" width="6.5" height="6.5" rx="0.5" />
    </svg>
  );
}

type IconComponent = (props: IconProps) => ReactElement;

const uiIcons: Record<string, IconComponent> = {
  back: CircleX,
  quit: CircleX,
  add: CirclePlus,
  remove: CircleMinus,
  menu: Menu,
  table: Table,
  game: GameShapesIcon,
  person: User,
  roster: Bookmark,
  launch: Rocket,
  config: Settings,
  image: Image,
  styles: Hash,
  layout: Slice,
  mechanics: SlidersHorizontal,
} as Record<string, IconComponent>;

/** The picture of an `IconButton` by name; unknown names get a question mark. */
export function UiIcon({ name, size, className }: { name?: string } & IconProps) {
  const Icon = (name && Object.hasOwn(uiIcons, name) ? uiIcons[name] : CircleQuestionMark) as IconComponent;
  return <Icon size={size} className={className} aria-hidden="true" />;
}

const badgeIcons: Record<string, IconComponent> = {
  player: User,
  team: CircleUser,
  roster: Bookmark,
  everyone: Star,
  remove: CircleX,
  add: CirclePlus,
} as Record<string, IconComponent>;

/** The picture of a `Badge` by name; unknown names draw nothing. */
export function BadgeIcon({ name, size = 16 }: { name?: string; size?: number }) {
  if (!name || !Object.hasOwn(badgeIcons, name)) return null;
  const Icon = badgeIcons[name];
  return <Icon size={size} className="shrink-0 text-slate-100" aria-hidden="true" />;
}

type GridIconProps = Omit<SVGProps<SVGSVGElement>, "children">;

/** A radio signal on a 15 by 15 grid: the keyboard-wedge reader's arm picture. */
export function WedgeIcon(props: GridIconProps) {
  return (
    <svg
      viewBox="0 0 15 15"
      width={20}
      height={20}
      fill="none"
      stroke="currentColor"
      strokeWidth={1.2}
      strokeLinecap="round"
      className="min-w-5"
      aria-hidden="true"
      {...props}
    >
      <circle cx="7.5" cy="7.5" r="1.1" fill="currentColor" stroke="none" />
      <path d="M5.6 5.6a2.7 2.7 0 0 0 0 3.8M9.4 5.6a2.7 2.7 0 0 1 0 3.8" />
      <path d="M4.2 4.2a4.7 4.7 0 0 0 0 6.6M10.8 4.2a4.7 4.7 0 0 1 0 6.6" />
      <path d="M2.8 2.8a6.6 6.6 0 0 0 0 9.4M12.2 2.8a6.6 6.6 0 0 1 0 9.4" />
    </svg>
  );
}

/** A QR code on a 15 by 15 grid: three finder squares, small modules and corner brackets. */
export function QrCodeIcon(props: GridIconProps) {
  return (
    <svg viewBox="0 0 15 15" width={20} height={20} fill="currentColor" className="min-w-5" aria-hidden="true" {...props}>
      {/* finder squares: 4x4 with hollow 2x2 centres */}
      <path fillRule="evenodd" d="M2 2h4v4H2zM3 3v2h2V3z" />
      <path fillRule="evenodd" d="M9 2h4v4H9zM10 3v2h2V3z" />
      <path fillRule="evenodd" d="M2 9h4v4H2zM3 10v2h2v-2z" />
      {/* data modules */}
      <rect x="9" y="9" width="1" height="1" />
      <rect x="11" y="9" width="2" height="1" />
      <rect x="10" y="10" width="1" height="2" />
      <rect x="12" y="11" width="1" height="2" />
      <rect x="9" y="12" width="2" height="1" />
      {/* corner brackets */}
      <path d="M0 0h3v.8H.8V3H0zM15 0h-3v.8h2.2V3H15zM0 15h3v-.8H.8V12H0zM15 15h-3v-.8h2.2V12H15z" />
    </svg>
  );
}
