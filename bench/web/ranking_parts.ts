// The ranking's parts as the display benchmark loads them into a page, in one bundle: the kept
// ranking follows the changes of lists changed through the same module.
export { buildDisplayRows } from "../../web/features/scoreboard/ranking";
export { KeptRanking, rankingPlan } from "../../web/features/scoreboard/keptRanking";
export { appendRows } from "../../web/data/stores/scoreListChanges";
