export { LIST_LIMIT } from "./common";
export { useExperienceStore, type ExperienceStore } from "./experienceStore";
export { useGameStore, type GameStore } from "./gameStore";
export { useRosterStore, type RosterStore } from "./rosterStore";
export { usePlayerStore, type PlayerStore } from "./playerStore";
export { useScoreStore, windowId, type ScoreStore } from "./scoreStore";
export { changesSince, versionOf, type ScoreListChange } from "./scoreListChanges";
