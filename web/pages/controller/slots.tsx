// Places the display side fills in: the game view, the theme of the selected game and the
// display route. They stay empty until that side is built.

export function ViewGame() {
  return null;
}

export function ThemeLoader(_props: { game?: string }) {
  return null;
}

export function ViewDisplay() {
  return null;
}
