import { startApp, waitFor, sleep } from "./harness.mjs";
import { UNITS, insertGame, insertPlayers, insertScores, openDatabase } from "./scoreboard.mjs";
const app = await startApp();
try {
  const db = await openDatabase(app);
  const players = ["Ada Lovelace","Grace Hopper","Linus","Katherine Johnson","Margaret Hamilton","Alan Turing"].map((name,i)=>({snowflake:String(5000+i),name,data:{}}));
  insertPlayers(db, players);
  insertGame(db, { snowflake: "1002", name: "Neon Drift", data: { theme: "neoNavigator", mechanics: { units: UNITS }, displays: [
    { title: "Best Laps", rows: 8, category: "table", sortUnit: 101, filteredUnits: [] },
    { title: "Flags", rows: 5, category: "table", sortUnit: 101, showAvatars: true, filteredUnits: [] },
    { title: "Tonight", category: "slide", markdown: "# Tonight\n\nRound two at **21:00**" } ] } });
  const rounds = players.map((p,i)=>[p.snowflake,101,1000+i*37]);
  insertScores(db, "1002", rounds);
  db.close();
  await app.navigate(await app.url());
  await app.waitForPage();
  await sleep(500);
  const card = await app.findByText("Neon Drift", { tag: "*[@role='button']" });
  await app.click(card);
  await waitFor(() => app.exec(() => !!document.querySelector("[data-display-frame]")), { message: "cards" });
  await sleep(1500);
  await app.screenshot("/tmp/gv/look-1024.png");
  console.log(JSON.stringify(await app.exec(() => [...document.querySelectorAll("[data-display-frame]")].map(e => [e.getBoundingClientRect().width, e.getBoundingClientRect().height]))));
  const vp = await app.find("[data-launch-strip]");
  const r0 = await app.post("/actions", { actions: [{ type: "wheel", id: "wheel", actions: [{ type: "scroll", x: 0, y: 0, deltaX: 0, deltaY: 240, origin: { "element-6066-11e4-a52e-4f735466cecf": vp.element } }] }] }).then(() => "ok", e => String(e));
  console.log("wheel", r0);
  await sleep(500);
  console.log("scroll", await app.exec(() => { const v = document.querySelector("[data-launch-strip]").closest("[data-radix-scroll-area-viewport]"); return [v.scrollLeft, document.scrollingElement.scrollTop, document.querySelector("main").scrollTop]; }));
  console.log("bottom", await app.exec(() => [...document.querySelectorAll("[data-radix-scroll-area-viewport]")].map(v => [v.scrollWidth, v.clientWidth, v.scrollHeight, v.clientHeight])));
  const r = await app.post("/window/rect", { width: 1920, height: 1080 }).catch(e => String(e));
  console.log("rect", JSON.stringify(r));
  await waitFor(() => app.exec(() => innerWidth === 1920), { message: "1920 wide" }).catch(e => console.log(String(e)));
  await sleep(1000);
  console.log(await app.exec(() => [innerWidth, innerHeight]));
  await app.screenshot("/tmp/gv/look-1920.png");
  console.log("bottom", await app.exec(() => [...document.querySelectorAll("[data-radix-scroll-area-viewport]")].map(v => [v.scrollWidth, v.clientWidth, v.scrollHeight, v.clientHeight])));
} finally { await app.stop(); }
