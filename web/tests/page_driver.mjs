// What the page's browser tests share: the built page served on
// 127.0.0.1, one headless chromium, pages with storage of their own, the
// native programs on the headless host to hold the page against, and the
// ways to press keys, wait for the program and compare screens.
//
// The tests run with
//   TARVELL_SITE_DIR          the built page (build/web/web/site)
//   TARVELL_NATIVE_BUILD_DIR  a native build with bin/vendrall and bin/courseutil
import { before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { serveFolder, launchBrowser } from "./browser_session.mjs";

export const SITE = process.env.TARVELL_SITE_DIR;
export const NATIVE = process.env.TARVELL_NATIVE_BUILD_DIR;
export const HOLE_BYTES = 602;

// The served page, the browser and a scratch folder, for the tests of one
// file (set up before its first test, taken down after its last).
export const session = { site: null, browser: null, scratch: null };

before(async () => {
  assert.ok(SITE && existsSync(path.join(SITE, "index.html")), `no built page in TARVELL_SITE_DIR (${SITE})`);
  assert.ok(
    NATIVE && existsSync(path.join(NATIVE, "bin", "vendrall")),
    `no native build with bin/vendrall in TARVELL_NATIVE_BUILD_DIR (${NATIVE}); build the dev preset first`,
  );
  session.site = await serveFolder(SITE);
  session.launched = await launchBrowser();
  session.browser = session.launched.browser;
  session.scratch = await mkdtemp(path.join(tmpdir(), "tarvell-page-"));
});

after(async () => {
  if (session.launched) await session.launched.close();
  if (session.site) await session.site.close();
  if (session.scratch) await rm(session.scratch, { recursive: true, force: true });
});

export function scratchFolder(name) {
  return mkdtemp(path.join(session.scratch, name + "-"));
}

// A browser context of its own (and so storage of its own); its downloads
// go to a folder of their own.
export async function newContext() {
  const downloads = await scratchFolder("downloads");
  const context = await session.browser.createBrowserContext({
    downloadBehavior: { policy: "allow", downloadPath: downloads },
  });
  context.downloads = downloads;
  return context;
}

// A page in context (a new one when none is given) with the course folder
// read; options.viewport and options.touch set the screen before it loads.
export async function openPage(options = {}) {
  const context = options.context || (await newContext());
  const page = await context.newPage();
  page.downloads = context.downloads;
  if (options.viewport) await page.setViewport(options.viewport);
  if (options.touch) {
    // Touch emulation makes the primary pointer a coarse one.
    const client = await page.createCDPSession();
    await client.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(options.url || session.site.url);
  await page.evaluate(() => window.tarvellPage.ready);
  return { page, context, problems };
}

// The headless host's run of a native program in folder, with a key
// script; its exit status.
export function runHeadless(program, folder, keys, args = []) {
  const run = spawnSync(path.join(NATIVE, "bin", program), args, {
    cwd: folder,
    env: { ...process.env, TARVELL_DISPLAY: "headless", TARVELL_KEYS: keys, TARVELL_KEYS_FILE: "" },
    stdio: ["ignore", "ignore", "pipe"],
    encoding: "utf8",
  });
  assert.ok(run.status === 0 || run.status === 1, `${program} on the headless host: ${run.status} ${run.stderr}`);
  return run.status;
}

// Presses keys on the page's canvas, one at a time, each once the program
// has taken the one before. A key is a puppeteer key name, or a string of
// characters to type.
export async function pressKeys(page, keys) {
  for (const key of keys) {
    if (key.length > 1 && !/^[A-Z][A-Za-z0-9]+$/.test(key)) {
      for (const character of key) await pressKeys(page, [character]);
      continue;
    }
    await page.keyboard.press(key);
    await waitForQuiet(page);
  }
}

// Waits until the program has taken every key and drawn what they made.
export async function waitForQuiet(page) {
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        let last = -1;
        const check = () => {
          const { frameMs } = window.tarvellPage.timing();
          if (frameMs === last) resolve();
          else {
            last = frameMs;
            setTimeout(check, 60);
          }
        };
        setTimeout(check, 60);
      }),
  );
}

// Starts a program with its button and waits for its first screen.
export async function startProgram(page, button) {
  const before = await page.evaluate(() => window.tarvellPage.timing().frameMs);
  await page.click(button);
  await page.waitForFunction((last) => window.tarvellPage.timing().frameMs !== last, { polling: 50 }, before);
  await waitForQuiet(page);
}

export async function waitForEnd(page) {
  await page.waitForFunction(() => window.tarvellPage.lastEnd() !== null, { timeout: 10000, polling: 50 });
  return page.evaluate(() => window.tarvellPage.lastEnd());
}

// How many of the canvas's 640 x 200 pixels differ from the PNG's (video
// memory, as the headless host writes it: without the console cursor,
// which the page shows over the canvas).
export async function pixelsDifferingFrom(page, pngFile) {
  const png = (await readFile(pngFile)).toString("base64");
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const reference = document.createElement("canvas");
    reference.width = 640;
    reference.height = 200;
    const context = reference.getContext("2d");
    context.drawImage(image, 0, 0);
    const expected = context.getImageData(0, 0, 640, 200).data;
    const shown = document.getElementById("canvas").getContext("2d").getImageData(0, 0, 640, 200).data;
    let differing = 0;
    for (let i = 0; i < expected.length; i += 4) {
      const lit = (bytes) => bytes[i] > 127;
      if (lit(expected) !== lit(shown) || shown[i] !== shown[i + 1] || shown[i] !== shown[i + 2]) ++differing;
    }
    return differing;
  }, png);
}

// Waits for a file in the page's download folder; its bytes.
export async function downloaded(page, name) {
  const file = path.join(page.downloads, name);
  for (let tries = 0; tries < 100 && !existsSync(file); ++tries) await new Promise((r) => setTimeout(r, 100));
  assert.ok(existsSync(file), `the download of ${name} did not arrive`);
  // Chromium writes the file under its name once it is whole.
  return readFile(file);
}

// Downloads a course through its button and returns the file's bytes.
export async function download(page, name) {
  await page.click(`button[data-action="download"][data-course="${name}"]`);
  return downloaded(page, name);
}

// A hole with a tee, a green and a cup; the same keys as puppeteer names
// them and as a key script names them. start moves the cursor first, so
// that holes differ.
export function holeKeys(start = 0) {
  const page = Array(start).fill("ArrowDown").concat(["ArrowRight", "ArrowDown", "a"])
    .concat(Array(4).fill("ArrowRight"), Array(4).fill("ArrowDown"))
    .concat(["g", "Space", "e"]);
  const script = "{Down}".repeat(start) + "{Right}{Down}a" + "{Right}".repeat(4) + "{Down}".repeat(4) + "g{Space}e";
  return { page, script };
}

// A course of holes records: each filled with its number.
export function courseOf(holes) {
  return Buffer.concat(Array.from({ length: holes }, (_, i) => Buffer.alloc(HOLE_BYTES, i + 1)));
}
