// The page for every user and screen: the keyboard alone, touch alone,
// windows from a phone's to a desktop's, and no network.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { serveFolder } from "./browser_session.mjs";
import {
  SITE,
  courseOf,
  download,
  holeKeys,
  openPage,
  pixelsDifferingFrom,
  pressKeys,
  runHeadless,
  scratchFolder,
  session,
  startProgram,
  waitForEnd,
  waitForQuiet,
} from "./page_driver.mjs";

const PAGE_TITLE = "TARVELL course tools";

// What the focused element is called: its accessible name as the page
// gives it (aria-label, else its id).
const focusedName = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return null;
    return element.getAttribute("aria-label") || element.id || element.textContent.trim();
  });

// The controls Tab goes round, once.
async function tabUntilBack(page) {
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const seen = [];
  for (let presses = 0; presses < 30; ++presses) {
    await page.keyboard.press("Tab");
    const name = await focusedName(page);
    if (name === null) continue;
    if (seen.includes(name)) break;
    seen.push(name);
  }
  // The round, from the first control of the page on.
  const first = Math.max(0, seen.indexOf("run-editor"));
  return seen.slice(first).concat(seen.slice(0, first));
}

const visible = (page, selector) =>
  page.$eval(selector, (element) => !element.hidden && element.getClientRects().length > 0);

test("the keyboard alone reaches every control, opens files, runs the editor and leaves its screen", async () => {
  const { page, context, problems } = await openPage();
  const folder = await scratchFolder("keyboard");
  await writeFile(path.join(folder, "KEY.DAT"), courseOf(2));

  assert.deepEqual(await tabUntilBack(page), ["run-editor", "course-name", "run-utility", "open-files-button"]);
  // The file button opens the file chooser with Enter.
  while ((await focusedName(page)) !== "open-files-button") await page.keyboard.press("Tab");
  const chooser = page.waitForFileChooser();
  // (The chooser is caught once chromium has been told to; that takes a moment.)
  await new Promise((r) => setTimeout(r, 200));
  await page.keyboard.press("Enter");
  await (await chooser).accept([path.join(folder, "KEY.DAT")]);
  await page.waitForFunction(() => window.tarvellPage.courseFiles().length === 1, { polling: 50 });
  // Every control has a name of its own.
  assert.deepEqual(await tabUntilBack(page), [
    "run-editor",
    "course-name",
    "run-utility",
    "Download KEY.DAT",
    "Rename KEY.DAT",
    "Delete KEY.DAT",
    "open-files-button",
    "download-all",
  ]);

  // The editor, from its name field.
  while ((await focusedName(page)) !== "course-name") await page.keyboard.press("Tab");
  await page.keyboard.type("KEY.DAT");
  const before = await page.evaluate(() => window.tarvellPage.timing().frameMs);
  await page.keyboard.press("Enter");
  await page.waitForFunction((last) => window.tarvellPage.timing().frameMs !== last, { polling: 50 }, before);
  await waitForQuiet(page);
  assert.match(await page.title(), /KEY\.DAT - hole 1\/2/);
  assert.equal(await focusedName(page), "The program's screen; it takes every key while it has the focus, F2 leaves it");
  assert.equal(await visible(page, "#screen-overlay"), false);
  // Tab is the program's; F2 hands the focus back, to the overlay that
  // says how to come back.
  await pressKeys(page, ["Tab"]);
  assert.match(await focusedName(page), /^The program's screen/);
  await page.keyboard.press("F2");
  assert.equal(await focusedName(page), "screen-overlay");
  assert.equal(await visible(page, "#screen-overlay"), true);
  assert.match(await page.$eval("#screen-overlay", (o) => o.textContent), /press Enter here to type into the program/);
  assert.match(await page.$eval("#screen-note", (note) => note.textContent), /F2.*leaves it/s);
  await page.keyboard.press("Enter");
  assert.match(await focusedName(page), /^The program's screen/);
  await page.keyboard.press("F2");
  await page.keyboard.press("Tab");
  const next = await focusedName(page);
  assert.ok(next !== null && !/screen/.test(next), `the focus went on to ${next}`);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  await page.keyboard.press("Enter");
  await pressKeys(page, ["Escape", "y"]);
  assert.deepEqual(await waitForEnd(page), { program: "vendrall", status: 0 });
  assert.equal(await page.title(), PAGE_TITLE);
  assert.equal(await page.$eval("#run-editor", (button) => button.disabled), false);
  assert.deepEqual(problems, []);
  await context.close();
});

test("after a program's last words the buttons work at once, and the title comes back with the next key", async () => {
  const { page, context } = await openPage();
  await page.evaluate((bytes) => window.tarvellPage.addFiles([new File([new Uint8Array(bytes)], "ONE.DAT")]), [
    ...courseOf(1),
  ]);
  // Divide writes the hole as a file and ends with its report.
  await startProgram(page, "#run-utility");
  await pressKeys(page, ["e"]);
  assert.deepEqual(await waitForEnd(page), { program: "courseutil", status: 1 });
  assert.equal(await visible(page, "#ended"), true);
  assert.match(await page.title(), /ended/);
  assert.equal(await page.$eval("#run-editor", (button) => button.disabled), false);
  await page.keyboard.press("x");
  assert.equal(await page.title(), PAGE_TITLE);
  assert.equal(await visible(page, "#ended"), false);

  // Words left unread do not hold back the next program.
  await startProgram(page, "#run-utility");
  await pressKeys(page, ["e"]);
  await waitForEnd(page);
  await startProgram(page, "#run-editor");
  assert.match(await page.title(), /^vendrall/);
  await context.close();
});

// The keys of the touch key bar for puppeteer's key names.
const BAR_CODES = { ArrowRight: "ArrowRight", ArrowDown: "ArrowDown", Space: "Space", Enter: "Enter", Escape: "Escape" };

async function tapKeys(page, keys) {
  for (const key of keys) {
    const code = BAR_CODES[key] || "Key" + key.toUpperCase();
    await page.tap(`#key-bar button[data-code="${code}"]`);
    await waitForQuiet(page);
  }
}

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test("on a touch screen the key bar paints, saves and downloads a hole with taps alone", async () => {
  const folder = await scratchFolder("touch");
  const hole = holeKeys();
  runHeadless("vendrall", folder, hole.script + "{shot:hole.png}{Enter}TAP.DAT{Enter}x{Esc}y");
  const expected = await readFile(path.join(folder, "TAP.DAT"));

  const { page, context, problems } = await openPage({ viewport: PHONE, touch: true });
  assert.equal(await page.evaluate(() => matchMedia("(pointer: coarse)").matches), true);
  assert.equal(await visible(page, "#key-bar"), true);
  assert.equal(await visible(page, "#screen-overlay"), false);
  await page.tap("#run-editor");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0, { polling: 50 });
  await waitForQuiet(page);
  await tapKeys(page, hole.page);
  assert.equal(await pixelsDifferingFrom(page, path.join(folder, "hole.png")), 0, "the hole as painted");
  await tapKeys(page, ["Enter"]);
  await page.tap("#type-text");
  await page.type("#type-text", "TAP.DAT");
  await page.tap("#type-form button");
  await waitForQuiet(page);
  await tapKeys(page, ["Enter", "y", "Escape", "y"]);
  assert.deepEqual(await waitForEnd(page), { program: "vendrall", status: 0 });
  await page.tap('button[data-action="download"][data-course="TAP.DAT"]');
  assert.deepEqual(await download(page, "TAP.DAT"), expected);
  assert.deepEqual(problems, []);
  await context.close();
});

// The screen as the page shows it: each of its 640 x 200 pixels sampled
// from screenshots at the pixel's centre, the screen's frame scrolled
// sideways where the window is narrower than the screen.
async function screenAsShown(page) {
  const lit = new Array(640 * 200).fill(null);
  for (const end of [false, true]) {
    await page.$eval("#screen-frame", (frame, end) => (frame.scrollLeft = end ? frame.scrollWidth : 0), end);
    const { canvas, shown } = await page.evaluate(() => {
      const box = (rect) => ({ x: rect.left + scrollX, y: rect.top + scrollY, width: rect.width, height: rect.height });
      const frame = document.getElementById("screen-frame");
      const outer = frame.getBoundingClientRect();
      const inner = {
        left: outer.left + frame.clientLeft,
        top: outer.top + frame.clientTop,
        right: outer.left + frame.clientLeft + frame.clientWidth,
        bottom: outer.top + frame.clientTop + frame.clientHeight,
      };
      const rect = document.getElementById("canvas").getBoundingClientRect();
      const left = Math.max(rect.left, inner.left);
      const top = Math.max(rect.top, inner.top);
      const right = Math.min(rect.right, inner.right);
      const bottom = Math.min(rect.bottom, inner.bottom);
      return { canvas: box(rect), shown: box({ left, top, width: right - left, height: bottom - top }) };
    });
    const shot = await page.screenshot({ clip: shown, encoding: "base64", captureBeyondViewport: true });
    const samples = await page.evaluate(
      async (data, canvas, shown) => {
        const image = new Image();
        image.src = "data:image/png;base64," + data;
        await image.decode();
        const copy = document.createElement("canvas");
        copy.width = image.width;
        copy.height = image.height;
        const context = copy.getContext("2d");
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const scale = image.width / shown.width;
        const found = [];
        for (let y = 0; y < 200; ++y) {
          for (let x = 0; x < 640; ++x) {
            const cx = canvas.x + ((x + 0.5) * canvas.width) / 640 - shown.x;
            const cy = canvas.y + ((y + 0.5) * canvas.height) / 200 - shown.y;
            if (cx < 0 || cy < 0 || cx >= shown.width || cy >= shown.height) continue;
            const at = (Math.floor(cy * scale) * image.width + Math.floor(cx * scale)) * 4;
            found.push(y * 640 + x, pixels[at] > 127 ? 1 : 0);
          }
        }
        return found;
      },
      shot,
      canvas,
      shown,
    );
    for (let i = 0; i < samples.length; i += 2) lit[samples[i]] = samples[i + 1] === 1;
  }
  return lit;
}

async function litPixelsOf(page, pngFile) {
  const png = (await readFile(pngFile)).toString("base64");
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const copy = document.createElement("canvas");
    copy.width = 640;
    copy.height = 200;
    const context = copy.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, 640, 200).data;
    return Array.from({ length: 640 * 200 }, (_, i) => pixels[i * 4] > 127);
  }, png);
}

// The console cursor after "Par:" on the prompt row.
const PAR_CURSOR = { visible: true, column: 4, row: 23 };

// Asserts that the screen shows the PNG's pixels, those of the cursor's
// cell inverted.
async function assertShownAs(page, pngFile, what, cursor = null) {
  const expected = await litPixelsOf(page, pngFile);
  if (cursor) {
    for (let y = cursor.row * 8; y < cursor.row * 8 + 8; ++y)
      for (let x = cursor.column * 8; x < cursor.column * 8 + 8; ++x) expected[y * 640 + x] = !expected[y * 640 + x];
  }
  const shown = await screenAsShown(page);
  let missing = 0;
  let wrong = 0;
  for (let i = 0; i < expected.length; ++i) {
    if (shown[i] === null) ++missing;
    else if (shown[i] !== expected[i]) ++wrong;
  }
  assert.equal(missing, 0, `${what}: pixels not shown`);
  assert.equal(wrong, 0, `${what}: pixels shown wrong`);
}

const SIZES = [
  { name: "a desktop", viewport: { width: 1366, height: 768 }, beside: true },
  { name: "a tall narrow window", viewport: { width: 900, height: 1100 }, beside: false },
  { name: "a small window", viewport: { width: 800, height: 600 }, beside: false },
  { name: "a phone", viewport: PHONE, touch: true, beside: false },
  { name: "a window narrower than the screen", viewport: { width: 390, height: 844 }, beside: false, scrolls: true },
];

test("the key table's key names are as large as the text around them", async () => {
  const { page, context } = await openPage();
  const sizes = await page.evaluate(() => {
    const key = document.querySelector("table kbd");
    const size = (element) => parseFloat(getComputedStyle(element).fontSize);
    return { key: size(key), text: size(key.parentElement) };
  });
  assert.ok(sizes.key >= sizes.text, `key names of ${sizes.key}px in text of ${sizes.text}px`);
  await context.close();
});

test("at every size each of the screen's pixels is shown, and the list goes under a narrow screen", async () => {
  const folder = await scratchFolder("sizes");
  const hole = holeKeys();
  runHeadless("vendrall", folder, hole.script + "{shot:hole.png}*{shot:par.png}3{Enter}{Esc}y");
  for (const size of SIZES) {
    const { page, context } = await openPage({ viewport: size.viewport, touch: size.touch });
    await startProgram(page, "#run-editor");
    // The screen, in its frame, comes whole into view with the least
    // scrolling: none, or just enough to bring its bottom to the fold.
    const view = await page.evaluate(() => {
      const frame = document.getElementById("screen-frame").getBoundingClientRect();
      return { top: frame.top, bottom: frame.bottom, height: innerHeight, scrolled: scrollY };
    });
    if (view.bottom - view.top <= view.height) {
      const shown = `${size.name}: ${JSON.stringify(view)}`;
      assert.ok(view.top >= 0 && view.bottom <= view.height + 1, `the screen out of view at ${shown}`);
      assert.ok(view.scrolled === 0 || Math.abs(view.bottom - view.height) <= 1, `scrolled too far at ${shown}`);
    }
    await pressKeys(page, hole.page);
    await assertShownAs(page, path.join(folder, "hole.png"), size.name);
    // At a prompt the page's cursor block inverts the pixels of its cell
    // exactly, after "Par:" (held lit for the screenshot; the headless
    // host's pictures have no cursor).
    await pressKeys(page, ["*"]);
    assert.deepEqual(await page.evaluate(() => window.tarvellPage.cursor()), PAR_CURSOR);
    await page.$eval("#screen-cursor", (cursor) => (cursor.style.animation = "none"));
    await assertShownAs(page, path.join(folder, "par.png"), size.name + " at the Par: prompt", PAR_CURSOR);
    const layout = await page.evaluate(() => {
      const canvas = document.getElementById("canvas").getBoundingClientRect();
      const side = document.getElementById("side").getBoundingClientRect();
      return {
        devicePixels: canvas.width * devicePixelRatio,
        beside: side.left >= canvas.right,
        under: side.top >= canvas.bottom,
        narrowNote: !document.getElementById("narrow-note").hidden,
      };
    });
    assert.ok(layout.devicePixels >= 640, `${size.name}: the screen is ${layout.devicePixels} device pixels wide`);
    assert.equal(layout.beside, size.beside, `${size.name}: the list beside the screen`);
    assert.equal(layout.under, !size.beside, `${size.name}: the list under the screen`);
    assert.equal(layout.narrowNote, Boolean(size.scrolls), `${size.name}: the note that the screen scrolls`);
    await context.close();
  }
});

test("after one visit the page opens and runs the editor with no network, installable, fetching each program once", async () => {
  const site = await serveFolder(SITE);
  let open = true;
  try {
    // The browser's own profile: a page of a fresh context would be
    // incognito, which installs nothing.
    const { page, problems } = await openPage({ url: site.url, context: session.browser.defaultBrowserContext() });
    const fetched = [];
    page.on("request", (request) => fetched.push(new URL(request.url()).pathname));
    await startProgram(page, "#run-editor");
    await pressKeys(page, ["Escape", "y"]);
    await waitForEnd(page);
    await startProgram(page, "#run-editor");
    assert.deepEqual(fetched.filter((name) => name.endsWith(".wasm")), [], "the editor's WebAssembly again");
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(
      () => caches.open("tarvell-page").then((cache) => cache.keys()).then((keys) => keys.length >= 12),
      { polling: 100 },
    );

    // Chromium would install it as an app.
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);

    await site.close();
    open = false;
    await page.reload();
    await page.evaluate(() => window.tarvellPage.ready);
    await startProgram(page, "#run-editor");
    const frames = await page.evaluate(() => window.tarvellPage.timing().frameMs);
    await pressKeys(page, ["ArrowRight"]);
    assert.notEqual(await page.evaluate(() => window.tarvellPage.timing().frameMs), frames, "the editor takes keys");
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    if (open) await site.close();
  }
});
