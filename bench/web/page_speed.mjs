// How the web page does in headless chromium: the size of what it loads,
// how long it takes to be ready and to show the editor, how long a key
// takes to reach the screen, and what the editor costs while it waits.
//   node bench/web/page_speed.mjs SITE_DIR [--quick]
// Prints one line for each figure, medians of the runs:
//   page files <name> <bytes>
//   page ready <ms> ms (median of N loads)
//   editor first frame <ms> ms (median of N starts)
//   key to frame median <ms> ms (N keys)
//   cpu at a key wait <percent> %
//   cpu at the Par: prompt <percent> %
import { readdir, stat } from "node:fs/promises";
import path from "node:path";
import { serveFolder, launchBrowser } from "../../web/tests/browser_session.mjs";

const [siteDir, mode] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node bench/web/page_speed.mjs SITE_DIR [--quick]");
  process.exit(2);
}
const quick = mode === "--quick";
// A page that never gets ready (a broken build) ends the run, not hangs it.
setTimeout(() => {
  console.error("the page did not answer within 5 minutes");
  process.exit(1);
}, 300000).unref();
const LOADS = quick ? 3 : 10;
const KEYS = quick ? 20 : 100;
const CPU_SECONDS = quick ? 2 : 10;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const name of (await readdir(siteDir)).sort()) {
  const info = await stat(path.join(siteDir, name));
  if (info.isFile()) console.log(`page files ${name} ${info.size}`);
}

const site = await serveFolder(siteDir);
const session = await launchBrowser();
try {
  const ready = [];
  const firstFrame = [];
  let page = null;
  for (let load = 0; load < LOADS; ++load) {
    if (page) await page.close();
    const context = await session.browser.createBrowserContext();
    page = await context.newPage();
    await page.setCacheEnabled(false);
    await page.goto(site.url);
    ready.push(await page.evaluate(async () => {
      await window.tarvellPage.ready;
      return performance.now();
    }));
    firstFrame.push(await page.evaluate(async () => {
      const start = performance.now();
      document.getElementById("run-editor").click();
      while (window.tarvellPage.timing().frameMs === 0) await new Promise((r) => setTimeout(r, 1));
      return window.tarvellPage.timing().frameMs - start;
    }));
  }
  console.log(`page ready ${median(ready).toFixed(1)} ms (median of ${LOADS} loads)`);
  console.log(`editor first frame ${median(firstFrame).toFixed(1)} ms (median of ${LOADS} starts)`);

  // Keys that each move the grid's cursor, so that each changes the screen.
  await pause(300);
  const latencies = [];
  for (let i = 0; i < KEYS; ++i) {
    const before = await page.evaluate(() => window.tarvellPage.timing().frameMs);
    await page.keyboard.press(i % 2 === 0 ? "ArrowRight" : "ArrowLeft");
    await page.waitForFunction((last) => window.tarvellPage.timing().frameMs !== last, {}, before);
    const { keyMs, frameMs } = await page.evaluate(() => window.tarvellPage.timing());
    latencies.push(frameMs - keyMs);
  }
  console.log(`key to frame median ${median(latencies).toFixed(2)} ms (${KEYS} keys)`);

  // The page's main-thread time while the editor waits, from chromium's
  // own count of it.
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const taskSeconds = async () =>
    (await client.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const cpuOver = async (seconds) => {
    const start = await taskSeconds();
    const startWall = performance.now();
    await pause(seconds * 1000);
    return ((await taskSeconds()) - start) / ((performance.now() - startWall) / 1000) * 100;
  };
  console.log(`cpu at a key wait ${(await cpuOver(CPU_SECONDS)).toFixed(2)} %`);
  await page.keyboard.type("*");
  await pause(300);
  console.log(`cpu at the Par: prompt ${(await cpuOver(CPU_SECONDS)).toFixed(2)} %`);
} finally {
  await session.close();
  await site.close();
}
