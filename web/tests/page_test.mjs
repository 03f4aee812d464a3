// The page in headless chromium, against the native programs on the
// headless host: the same keys must give the same course file, byte for
// byte, and the same screen, pixel for pixel.
//
// Run by CTest in the web build (web/tests/CMakeLists.txt); see
// page_driver.mjs for what it needs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import {
  SITE,
  download,
  holeKeys,
  openPage,
  pixelsDifferingFrom,
  pressKeys,
  runHeadless,
  scratchFolder,
  startProgram,
  waitForEnd,
  waitForQuiet,
} from "./page_driver.mjs";

test("the editor makes and saves a hole: the same bytes and pixels as the headless host", async () => {
  const folder = await scratchFolder("editor");
  const hole = holeKeys();
  runHeadless("vendrall", folder, hole.script + "{shot:hole.png}{Enter}WEB.DAT{Enter}{shot:saved.png}x{Esc}y");
  const expected = await readFile(path.join(folder, "WEB.DAT"));

  const { page, context, problems } = await openPage();
  await startProgram(page, "#run-editor");
  await pressKeys(page, hole.page);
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

// The page's client point of screen pixel (x, y), the middle of it.
async function canvasPoint(page, x, y) {
  const box = await page.evaluate(() => {
    const rect = document.getElementById("canvas").getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  return { x: box.left + ((x + 0.5) * box.width) / 640, y: box.top + ((y + 0.5) * box.height) / 200 };
}

async function pressWithCtrl(page, key) {
  await page.keyboard.down("Control");
  await page.keyboard.press(key);
  await page.keyboard.up("Control");
  await waitForQuiet(page);
}

test("the editor takes undo, redo and the mouse: the same pixels as the headless host", async () => {
  const folder = await scratchFolder("mouse");
  runHeadless("vendrall", folder, "b{Ctrl+z}{Ctrl+y}{drag:40,40,120,40,200,40}{click:328,120}{shot:mouse.png}{Esc}y");

  const { page, context, problems } = await openPage();
  await page.click("#run-editor");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0);
  await waitForQuiet(page);
  await pressKeys(page, ["b"]);
  await pressWithCtrl(page, "z");
  await pressWithCtrl(page, "y");
  const start = await canvasPoint(page, 40, 40);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (const x of [120, 200]) {
    const point = await canvasPoint(page, x, 40);
    await page.mouse.move(point.x, point.y);
  }
  await page.mouse.up();
  const click = await canvasPoint(page, 328, 120);
  await page.mouse.click(click.x, click.y);
  await waitForQuiet(page);
  assert.equal(await pixelsDifferingFrom(page, path.join(folder, "mouse.png")), 0, "the screen after the mouse");
  await pressKeys(page, ["Escape", "y"]);
  assert.deepEqual(await waitForEnd(page), { program: "vendrall", status: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});

test("the utility lists the courses opened from disk and Connects two of them", async () => {
  // Two courses made by the native editor, one hole each.
  const made = await scratchFolder("made");
  runHeadless("vendrall", made, holeKeys().script + "{Enter}ONE.DAT{Enter}x{Esc}y");
  runHeadless("vendrall", made, "{Right}" + holeKeys().script + "{Enter}TWO.DAT{Enter}x{Esc}y");
  const one = await readFile(path.join(made, "ONE.DAT"));
  const two = await readFile(path.join(made, "TWO.DAT"));
  assert.notDeepEqual(one, two);

  // The same Connect by the native utility, for the screen and the bytes.
  const connectKeys = "a{Down}a{shot:chosen.png}cBOTH.DAT{Enter}";
  const native = await scratchFolder("native");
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

  await startProgram(page, "#run-utility");
  await pressKeys(page, ["a", "ArrowDown", "a"]);
  assert.equal(await pixelsDifferingFrom(page, path.join(native, "chosen.png")), 0, "the chosen list");
  await pressKeys(page, ["c", "BOTH.DAT", "Enter"]);
  const end = await waitForEnd(page);
  assert.deepEqual(end, { program: "courseutil", status: nativeStatus });
  assert.deepEqual(await download(page, "BOTH.DAT"), both, "the joined course");
  assert.deepEqual(problems, []);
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
  const wanted = ["index.html", "page.js", "page.css", "vendrall.js", "vendrall.wasm", "courseutil.js",
    "courseutil.wasm", "service_worker.js", "manifest.webmanifest", "favicon.ico", "icon-192.png", "icon-512.png"];
  for (const name of wanted) assert.ok(files.includes(name), name);
});
