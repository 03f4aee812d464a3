// The page in headless chromium, against the native programs on the
// headless host: the same keys must give the same course file, byte for
// byte, and the same screen, pixel for pixel.
//
// Run by CTest in the web build (web/tests/CMakeLists.txt), with
//   TARVELL_SITE_DIR          the built page (build/web/web/site)
//   TARVELL_NATIVE_BUILD_DIR  a native build with bin/vendrall and bin/courseutil
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { serveFolder, launchBrowser } from "./browser_session.mjs";

const SITE = process.env.TARVELL_SITE_DIR;
const NATIVE = process.env.TARVELL_NATIVE_BUILD_DIR;

let site;
let session;
let scratch;

before(async () => {
  assert.ok(SITE && existsSync(path.join(SITE, "index.html")), `no built page in TARVELL_SITE_DIR (${SITE})`);
  assert.ok(
    NATIVE && existsSync(path.join(NATIVE, "bin", "vendrall")),
    `no native build with bin/vendrall in TARVELL_NATIVE_BUILD_DIR (${NATIVE}); build the dev preset first`,
  );
  site = await serveFolder(SITE);
  session = await launchBrowser();
  scratch = await mkdtemp(path.join(tmpdir(), "tarvell-page-"));
});

after(async () => {
  if (session) await session.close();
  if (site) await site.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// A page of its own (and so storage of its own: each test has a fresh
// browser context) with the course folder read; its downloads go to a
// folder of their own.
async function openPage() {
  const downloads = await mkdtemp(path.join(scratch, "downloads-"));
  const context = await session.browser.createBrowserContext({
    downloadBehavior: { policy: "allow", downloadPath: downloads },
  });
  const page = await context.newPage();
  page.downloads = downloads;
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(site.url);
  await page.evaluate(() => window.tarvellPage.ready);
  return { page, context, problems };
}

// The headless host's run of a native program in folder, with a key
// script; its exit status.
function runHeadless(program, folder, keys, args = []) {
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
async function pressKeys(page, keys) {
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
async function waitForQuiet(page) {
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

async function waitForEnd(page) {
  await page.waitForFunction(() => window.tarvellPage.lastEnd() !== null, { timeout: 10000 });
  return page.evaluate(() => window.tarvellPage.lastEnd());
}

// How many of the canvas's 640 x 200 pixels differ from the PNG's.
async function pixelsDifferingFrom(page, pngFile) {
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

// Downloads a course through its button and returns the file's bytes.
async function download(page, name) {
  await page.click(`button[data-course="${name}"]`);
  const file = path.join(page.downloads, name);
  for (let tries = 0; tries < 100 && !existsSync(file); ++tries) await new Promise((r) => setTimeout(r, 100));
  assert.ok(existsSync(file), `the download of ${name} did not arrive`);
  return readFile(file);
}

// A hole with a tee, a green and a cup, saved as a new course file; the
// same keys as puppeteer names them and as a key script names them.
const HOLE_KEYS_PAGE = ["ArrowRight", "ArrowDown", "a"]
  .concat(Array(4).fill("ArrowRight"), Array(4).fill("ArrowDown"))
  .concat(["g", "Space", "e"]);
const HOLE_KEYS_SCRIPT = "{Right}{Down}a" + "{Right}".repeat(4) + "{Down}".repeat(4) + "g{Space}e";

test("the editor makes and saves a hole: the same bytes and pixels as the headless host", async () => {
  const folder = await mkdtemp(path.join(scratch, "editor-"));
  runHeadless(
    "vendrall",
    folder,
    HOLE_KEYS_SCRIPT + "{shot:hole.png}{Enter}WEB.DAT{Enter}{shot:saved.png}x{Esc}y",
  );
  const expected = await readFile(path.join(folder, "WEB.DAT"));

  const { page, context, problems } = await openPage();
  await page.click("#run-editor");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0);
  await waitForQuiet(page);
  await pressKeys(page, HOLE_KEYS_PAGE);
  assert.equal(await pixelsDifferingFrom(page, path.join(folder, "hole.png")), 0, "the hole as painted");
  await pressKeys(page, ["Enter", "WEB.DAT", "Enter"]);
  assert.equal(await pixelsDifferingFrom(page, path.join(folder, "saved.png")), 0, "the screen after the save");
  await pressKeys(page, ["x", "Escape", "y"]);
  const end = await waitForEnd(page);
  assert.deepEqual(end, { program: "vendrall", status: 0 });

  const listed = await page.evaluate(() => window.tarvellPage.courseFiles());
  assert.deepEqual(listed, [{ name: "WEB.DAT", bytes: expected.length }]);
  assert.deepEqual(await download(page, "WEB.DAT"), expected, "the downloaded course");

  // Kept in the browser: a new visit of the page still has it.
  await page.reload();
  await page.evaluate(() => window.tarvellPage.ready);
  assert.deepEqual(Buffer.from(await page.evaluate(() => window.tarvellPage.readCourse("WEB.DAT"))), expected);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the utility lists the courses opened from disk and Connects two of them", async () => {
  // Two courses made by the native editor, one hole each.
  const made = await mkdtemp(path.join(scratch, "made-"));
  runHeadless("vendrall", made, HOLE_KEYS_SCRIPT + "{Enter}ONE.DAT{Enter}x{Esc}y");
  runHeadless("vendrall", made, "{Right}" + HOLE_KEYS_SCRIPT + "{Enter}TWO.DAT{Enter}x{Esc}y");
  const one = await readFile(path.join(made, "ONE.DAT"));
  const two = await readFile(path.join(made, "TWO.DAT"));
  assert.notDeepEqual(one, two);

  // The same Connect by the native utility, for the screen and the bytes.
  const connectKeys = "a{Down}a{shot:chosen.png}cBOTH.DAT{Enter}";
  const native = await mkdtemp(path.join(scratch, "native-"));
  await writeFile(path.join(native, "ONE.DAT"), one);
  await writeFile(path.join(native, "TWO.DAT"), two);
  const nativeStatus = runHeadless("courseutil", native, connectKeys);
  const both = await readFile(path.join(native, "BOTH.DAT"));
  assert.deepEqual(both, Buffer.concat([one, two]));

  const { page, context, problems } = await openPage();
  const picker = await page.$("#open-files");
  await picker.uploadFile(path.join(made, "ONE.DAT"), path.join(made, "TWO.DAT"));
  await page.waitForFunction(() => window.tarvellPage.courseFiles().length === 2);
  assert.deepEqual(await page.evaluate(() => window.tarvellPage.courseFiles()), [
    { name: "ONE.DAT", bytes: one.length },
    { name: "TWO.DAT", bytes: two.length },
  ]);

  await page.click("#run-utility");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0);
  await waitForQuiet(page);
  await pressKeys(page, ["a", "ArrowDown", "a"]);
  assert.equal(await pixelsDifferingFrom(page, path.join(native, "chosen.png")), 0, "the chosen list");
  await pressKeys(page, ["c", "BOTH.DAT", "Enter"]);
  const end = await waitForEnd(page);
  assert.deepEqual(end, { program: "courseutil", status: nativeStatus });
  assert.deepEqual(await download(page, "BOTH.DAT"), both, "the joined course");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a file from disk never replaces a kept course unless the user says so, and odd names are refused", async () => {
  const { page, context } = await openPage();
  const folder = await mkdtemp(path.join(scratch, "files-"));
  await writeFile(path.join(folder, "KEPT.DAT"), Buffer.from("first"));
  const picker = await page.$("#open-files");
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await page.waitForFunction(() => window.tarvellPage.courseFiles().length === 1);

  await writeFile(path.join(folder, "KEPT.DAT"), Buffer.from("second"));
  const answers = [false, true];
  page.on("dialog", (dialog) => (answers.shift() ? dialog.accept() : dialog.dismiss()));
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(Buffer.from(await page.evaluate(() => window.tarvellPage.readCourse("KEPT.DAT"))).toString(), "first");
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await page.waitForFunction(() => window.tarvellPage.readCourse("KEPT.DAT").length === 6);
  assert.equal(Buffer.from(await page.evaluate(() => window.tarvellPage.readCourse("KEPT.DAT"))).toString(), "second");

  // Files dropped on the page are taken as those of the picker.
  await page.evaluate(() => {
    const dropped = new DataTransfer();
    dropped.items.add(new File(["dropped"], "DROPPED.DAT"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.tarvellPage.courseFiles().some((file) => file.name === "DROPPED.DAT"));

  // Names the programs could not open are not taken.
  const refused = await page.evaluate(async () => {
    const names = ["..", "a\u0001b", "a\\b", "x".repeat(201)];
    await window.tarvellPage.addFiles(names.map((name) => new File(["x"], name)));
    return window.tarvellPage.courseFiles().map((file) => file.name);
  });
  assert.deepEqual(refused, ["DROPPED.DAT", "KEPT.DAT"]);
  const leftovers = (await page.evaluate(() => window.tarvellPage.courseFiles())).filter((f) => f.name.startsWith("."));
  assert.deepEqual(leftovers, []);
  await context.close();
});

test("two tabs each keep their own courses: one never takes away what the other stored", async () => {
  const { page: first, context } = await openPage();
  const second = await context.newPage();
  await second.goto(site.url);
  await second.evaluate(() => window.tarvellPage.ready);
  // Both tabs started with an empty folder; each adds a course of its own.
  await first.evaluate(() => window.tarvellPage.addFiles([new File(["one"], "FIRST.DAT")]));
  await second.evaluate(() => window.tarvellPage.addFiles([new File(["two"], "SECOND.DAT")]));
  await second.reload();
  await second.evaluate(() => window.tarvellPage.ready);
  const names = (await second.evaluate(() => window.tarvellPage.courseFiles())).map((file) => file.name);
  assert.deepEqual(names, ["FIRST.DAT", "SECOND.DAT"]);
  await context.close();
});

test("the screen's words reach screen readers: the whole text as the canvas's description, each question announced once", async () => {
  const { page, context, problems } = await openPage();
  await page.click("#run-editor");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0);
  await waitForQuiet(page);
  const description = () =>
    page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      return document.getElementById(canvas.getAttribute("aria-describedby")).textContent;
    });
  const words = await description();
  for (const word of ["(a) Tee", "(j)B.hall", "[Enter]Save   [N]New [/]Hole", "[ Hole 1/ 1 (Par4) ]"])
    assert.ok(words.includes(word), `${word} in ${words}`);
  assert.equal(await page.$eval("#screen-words", (live) => live.getAttribute("aria-live")), "polite");
  assert.equal(await page.$eval("#screen-words", (live) => live.textContent), "[ Hole 1/ 1 (Par4) ]");

  // The question comes once into the live region, however often the
  // cursor blinks after it.
  await page.evaluate(() => {
    window.liveChanges = 0;
    new MutationObserver((changes) => (window.liveChanges += changes.length)).observe(
      document.getElementById("screen-words"),
      { childList: true, characterData: true, subtree: true },
    );
  });
  await pressKeys(page, ["*"]);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  assert.equal(await page.$eval("#screen-words", (live) => live.textContent), "Par:\n[ Hole 1/ 1 (Par4) ]");
  assert.equal(await page.evaluate(() => window.liveChanges), 1, "announced once");
  assert.ok((await description()).includes("Par:"));

  await pressKeys(page, ["3", "Enter", "Escape"]);
  assert.equal(await page.$eval("#screen-words", (live) => live.textContent), "Exit OK? (Y/N)\n[ Hole 1/ 1 (Par3) ]");
  await pressKeys(page, ["y"]);
  assert.deepEqual(await waitForEnd(page), { program: "vendrall", status: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});

test("the page's files are all built", async () => {
  const files = await readdir(SITE);
  for (const name of ["index.html", "page.js", "page.css", "vendrall.js", "vendrall.wasm", "courseutil.js", "courseutil.wasm"])
    assert.ok(files.includes(name), name);
});
