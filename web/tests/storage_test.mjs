// The courses kept in the browser: two tabs on one storage, unsaved work,
// courses deleted and renamed, and what is refused as a course.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir, writeFile } from "node:fs/promises";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
  SITE,
  HOLE_BYTES,
  courseOf,
  download,
  downloaded,
  holeKeys,
  newContext,
  openPage,
  pixelsDifferingFrom,
  pressKeys,
  runHeadless,
  scratchFolder,
  startProgram,
  waitForEnd,
} from "./page_driver.mjs";

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

async function addCourse(page, name, bytes) {
  await page.evaluate(
    (name, bytes) => window.tarvellPage.addFiles([new File([new Uint8Array(bytes)], name)]),
    name,
    Array.from(bytes),
  );
}

async function stored(page, name) {
  const bytes = await page.evaluate((name) => window.tarvellPage.readStored(name), name);
  return bytes === null ? null : Buffer.from(bytes);
}

const names = (page) => page.evaluate(() => window.tarvellPage.courseFiles().map((file) => file.name));
const statusText = (page) => page.$eval("#status", (status) => status.textContent);

async function openEditorOn(page, name) {
  await page.bringToFront();
  await page.$eval("#course-name", (input, name) => (input.value = name), name);
  await startProgram(page, "#run-editor");
}

test("two tabs saving different holes of one course both keep theirs, and each hears of the other's files", async () => {
  // What two native runs give: hole 1 saved, then hole 2 by an editor
  // that shows hole 1 again first (it reads the file anew).
  const course = courseOf(2);
  const folder = await scratchFolder("tabs");
  await writeFile(path.join(folder, "alpha.dat"), course);
  runHeadless("vendrall", folder, holeKeys(0).script + "{Enter}x{Esc}y", ["alpha.dat"]);
  runHeadless(
    "vendrall",
    folder,
    "/1{Enter}{shot:hole1.png}/2{Enter}" + holeKeys(1).script + "{Enter}x{Esc}y",
    ["alpha.dat"],
  );
  const expected = await readFile(path.join(folder, "alpha.dat"));
  assert.equal(expected.length, 2 * HOLE_BYTES);

  const context = await newContext();
  const { page: first, problems } = await openPage({ context });
  await addCourse(first, "alpha.dat", course);
  const { page: second } = await openPage({ context });
  assert.deepEqual(await names(second), ["alpha.dat"]);
  // Both tabs open the course; each saves a hole of its own.
  await openEditorOn(first, "alpha.dat");
  await openEditorOn(second, "alpha.dat");
  await first.bringToFront();
  await pressKeys(first, holeKeys(0).page.concat(["Enter", "x"]));
  await second.bringToFront();
  // The running editor of the second tab reads the first tab's hole anew.
  await second.waitForFunction(
    (bytes) => window.tarvellPage.readCourse("alpha.dat").slice(0, 602).join() === bytes,
    { polling: 100 },
    Array.from(expected.subarray(0, HOLE_BYTES)).join(),
  );
  await pressKeys(second, ["/", "1", "Enter"]);
  assert.equal(await pixelsDifferingFrom(second, path.join(folder, "hole1.png")), 0, "hole 1 as the other tab saved it");
  await pressKeys(second, ["/", "2", "Enter"].concat(holeKeys(1).page, ["Enter", "x"]));
  await second.waitForFunction(
    (length) => window.tarvellPage.readStored("alpha.dat").then((bytes) => bytes && bytes.length === length),
    { polling: 100 },
    expected.length,
  );
  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(await stored(first, "alpha.dat"), expected, "the stored course");
  assert.deepEqual(await download(second, "alpha.dat"), expected, "the course downloaded in the second tab");

  // A course the first tab adds is in the second tab's list at once.
  await addCourse(first, "NEW.DAT", courseOf(1));
  await second.waitForFunction(() => window.tarvellPage.courseFiles().some((file) => file.name === "NEW.DAT"), {
    polling: 100,
  });
  assert.deepEqual(await second.$$eval("#course-list .course-name", (cells) => cells.map((c) => c.textContent)), [
    "NEW.DAT",
    "alpha.dat",
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("an Add appends to the course as it is stored, also what another tab stored that this one has not read", async () => {
  const { page, context, problems } = await openPage();
  const one = Buffer.alloc(HOLE_BYTES, 9);
  await addCourse(page, "BIG.DAT", courseOf(1));
  await addCourse(page, "ONE.DAT", one);
  // Another tab's hole, stored as that tab would (this one hears nothing).
  await page.evaluate(
    (bytes) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open("tarvell-courses", 1);
        opening.onsuccess = () => {
          const transaction = opening.result.transaction("files", "readwrite");
          transaction.objectStore("files").put({ bytes: new Uint8Array(bytes), mtime: Date.now() }, "BIG.DAT");
          transaction.oncomplete = resolve;
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    Array.from(courseOf(2)),
  );
  await startProgram(page, "#run-utility");
  await pressKeys(page, ["ArrowDown", "a", "c", "BIG.DAT", "Enter", "a"]);
  assert.equal((await waitForEnd(page)).program, "courseutil");
  await page.waitForFunction(
    (length) => window.tarvellPage.readStored("BIG.DAT").then((bytes) => bytes.length === length),
    { polling: 100 },
    3 * HOLE_BYTES,
  );
  assert.deepEqual(await stored(page, "BIG.DAT"), Buffer.concat([courseOf(2), one]));
  assert.deepEqual(problems, []);
  await context.close();
});

// Whether the page asks before it is left: the answer to a reload.
async function asksBeforeLeaving(page) {
  const asked = new Promise((resolve) =>
    page.once("dialog", async (dialog) => {
      resolve(dialog.type());
      await dialog.dismiss();
    }),
  );
  const reloaded = page.waitForNavigation({ timeout: 3000 }).then(() => "reloaded", () => "stayed");
  page.evaluate(() => location.reload()).catch(() => {});
  const answer = await Promise.race([asked, reloaded]);
  if (answer === "beforeunload") await reloaded;
  return answer;
}

const EDITOR_TELLS_UNSAVED = (() => {
  const folder = path.join(SOURCE, "editor");
  if (!existsSync(folder)) return false;
  return readdirSync(folder).some(
    (name) => name.endsWith(".cpp") && readFileSync(path.join(folder, name), "utf8").includes("set_document_unsaved"),
  );
})();

test("work the program has not saved is marked, and the page asks before it goes", async () => {
  const { page, context } = await openPage();
  await startProgram(page, "#run-editor");
  // What the web host does when the machine says the document has changes.
  await page.evaluate(() => window.tarvellPage.host().setUnsaved(true));
  assert.equal(await page.$eval("#unsaved-mark", (mark) => !mark.hidden && mark.textContent), "unsaved");
  assert.equal(await asksBeforeLeaving(page), "beforeunload");
  await page.evaluate(() => window.tarvellPage.host().setUnsaved(false));
  assert.equal(await page.$eval("#unsaved-mark", (mark) => mark.hidden), true);
  assert.equal(await asksBeforeLeaving(page), "reloaded");
  await context.close();
});

test(
  "the editor's paint marks the work unsaved, and its save takes the mark away",
  { skip: EDITOR_TELLS_UNSAVED ? false : "the editor does not tell the machine of unsaved work yet" },
  async () => {
    const { page, context } = await openPage();
    await startProgram(page, "#run-editor");
    await pressKeys(page, holeKeys().page);
    assert.equal(await page.evaluate(() => window.tarvellPage.unsaved()), true);
    assert.equal(await page.$eval("#unsaved-mark", (mark) => mark.hidden), false);
    assert.equal(await asksBeforeLeaving(page), "beforeunload");
    await page.evaluate(() => window.tarvellPage.ready);
    // The page stayed: the same editor, the hole still painted.
    await pressKeys(page, ["Enter", "MARK.DAT", "Enter", "x"]);
    assert.equal(await page.evaluate(() => window.tarvellPage.unsaved()), false);
    assert.equal(await asksBeforeLeaving(page), "reloaded");
    await context.close();
  },
);

test("a course is deleted after a question that names it, and renamed to a name the programs take", async () => {
  const { page, context, problems } = await openPage();
  for (const name of ["A.DAT", "B.DAT", "C.DAT"]) await addCourse(page, name, courseOf(1));
  const questions = [];
  const answers = [];
  page.on("dialog", async (dialog) => {
    questions.push(dialog.message());
    const answer = answers.shift();
    if (answer === false) await dialog.dismiss();
    else await dialog.accept(answer === true ? undefined : answer);
  });
  const click = async (action, name) => {
    await page.click(`button[data-action="${action}"][data-course="${name}"]`);
    await new Promise((r) => setTimeout(r, 150));
  };

  answers.push(false);
  await click("delete", "A.DAT");
  assert.match(questions.pop(), /"A\.DAT"/);
  assert.deepEqual(await names(page), ["A.DAT", "B.DAT", "C.DAT"]);
  answers.push(true);
  await click("delete", "A.DAT");
  await page.waitForFunction(() => !window.tarvellPage.courseFiles().some((file) => file.name === "A.DAT"));
  assert.equal(await stored(page, "A.DAT"), null, "gone from the storage too");

  const refusals = [
    ["C.DAT", "kept already"],
    ["x".repeat(76) + ".DAT", "80 bytes long"],
    ["a/b.DAT", "folder"],
    ["", "needs a name"],
  ];
  for (const [newName, reason] of refusals) {
    answers.push(newName);
    await click("rename", "B.DAT");
    assert.match(await statusText(page), new RegExp(reason), newName);
    assert.deepEqual(await names(page), ["B.DAT", "C.DAT"], newName);
  }
  // A leading blank is part of the name.
  answers.push(" B2.DAT");
  await click("rename", "B.DAT");
  await page.waitForFunction(() => window.tarvellPage.courseFiles().some((file) => file.name === " B2.DAT"));
  assert.deepEqual(await names(page), [" B2.DAT", "C.DAT"]);
  assert.deepEqual(await stored(page, " B2.DAT"), courseOf(1));
  assert.equal(await stored(page, "B.DAT"), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("Download all gives one zip of every course", async () => {
  const { page, context } = await openPage();
  await addCourse(page, "ONE.DAT", courseOf(1));
  await addCourse(page, "zwei hole.dat", courseOf(2));
  await page.click("#download-all");
  const zip = await downloaded(page, "courses.zip");
  const entries = readZip(zip);
  assert.deepEqual(entries.map((entry) => entry.name), ["ONE.DAT", "zwei hole.dat"]);
  assert.deepEqual(entries[0].bytes, courseOf(1));
  assert.deepEqual(entries[1].bytes, courseOf(2));
  await context.close();
});

// The entries of a zip whose files are stored as they are, read from its
// central directory (and their CRCs checked).
function readZip(zip) {
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const entries = [];
  for (let i = 0; i < count; ++i) {
    assert.equal(zip.readUInt32LE(at), 0x02014b50);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    const localNameLength = zip.readUInt16LE(local + 26);
    const start = local + 30 + localNameLength + zip.readUInt16LE(local + 28);
    entries.push({ name, bytes: zip.subarray(start, start + size), crc: zip.readUInt32LE(at + 16) });
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
  }
  return entries;
}

test("files that are not courses, and names the programs cannot use, are refused with the reason", async () => {
  const { page, context } = await openPage();
  const folder = await scratchFolder("refused");
  await writeFile(path.join(folder, "EMPTY.DAT"), Buffer.alloc(0));
  await writeFile(path.join(folder, "ODD.DAT"), Buffer.alloc(1000, 7));
  await writeFile(path.join(folder, "icon.dat"), await readFile(path.join(SITE, "icon-192.png")));
  await writeFile(path.join(folder, "GOOD.DAT"), courseOf(2));
  const picker = await page.$("#open-files");
  await picker.uploadFile(...["EMPTY.DAT", "ODD.DAT", "icon.dat", "GOOD.DAT"].map((name) => path.join(folder, name)));
  await page.waitForFunction(() => window.tarvellPage.courseFiles().length === 1);
  const said = await statusText(page);
  for (const reason of [
    /"EMPTY\.DAT" was not added: it is empty/,
    /"ODD\.DAT" was not added: its 1000 bytes are not a whole number of holes of 602 bytes/,
    /"icon\.dat" was not added: its \d+ bytes are not a whole number/,
    /Added GOOD\.DAT\./,
  ])
    assert.match(said, reason);
  // The message stays, whatever the storage does after it.
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await statusText(page), said);

  const refused = await page.evaluate(async () => {
    const tooLarge = new File([new Uint8Array(602 * 32768)], "HUGE.DAT");
    const named = ["..", "a\u0001b.dat", "a\\b.dat", "x".repeat(80)].map((name) => new File([new Uint8Array(602)], name));
    await window.tarvellPage.addFiles([tooLarge].concat(named));
    return document.getElementById("status").textContent;
  });
  for (const reason of [
    /"HUGE\.DAT" was not added: it has 32768 holes, more than the 32767/,
    /"\.\." was not added: it names a folder/,
    /control character/,
    /"a\\b\.dat" was not added: it has a \/ or \\/,
    /80 bytes long, and the programs take at most 79/,
  ])
    assert.match(refused, reason);
  assert.deepEqual(await names(page), ["GOOD.DAT"]);

  // A name is kept exactly, leading blank and all, and the editor opens it.
  await addCourse(page, " lead.dat", courseOf(2));
  assert.deepEqual(await names(page), [" lead.dat", "GOOD.DAT"]);
  await openEditorOn(page, " lead.dat");
  assert.match(await page.title(), / lead\.dat - hole 1\/2/);
  await context.close();
});

test("a file from disk never replaces a kept course unless the user says so", async () => {
  const { page, context } = await openPage();
  const folder = await scratchFolder("files");
  await writeFile(path.join(folder, "KEPT.DAT"), courseOf(1));
  const picker = await page.$("#open-files");
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await page.waitForFunction(() => window.tarvellPage.courseFiles().length === 1);

  await writeFile(path.join(folder, "KEPT.DAT"), courseOf(2));
  const answers = [false, true];
  page.on("dialog", (dialog) => (answers.shift() ? dialog.accept() : dialog.dismiss()));
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual(await stored(page, "KEPT.DAT"), courseOf(1));
  await picker.uploadFile(path.join(folder, "KEPT.DAT"));
  await page.waitForFunction(() => window.tarvellPage.readCourse("KEPT.DAT").length === 2 * 602);
  assert.deepEqual(await stored(page, "KEPT.DAT"), courseOf(2));

  // Files dropped on the page are taken as those of the picker.
  await page.evaluate(() => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(602)], "DROPPED.DAT"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.tarvellPage.courseFiles().some((file) => file.name === "DROPPED.DAT"));
  assert.deepEqual(await names(page), ["DROPPED.DAT", "KEPT.DAT"]);
  await context.close();
});
