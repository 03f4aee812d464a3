// Takes the README's picture of the page, docs/web-page.png: the page in
// headless chromium with a course opened from disk and the editor on it.
//   node web/page_picture.mjs SITE_DIR COURSE_FILE OUTPUT.png
// (scripts/web-picture.sh makes the course and calls it.)
import path from "node:path";
import { serveFolder, launchBrowser } from "./tests/browser_session.mjs";

const [site_dir, course, output] = process.argv.slice(2);
if (!site_dir || !course || !output) {
  console.error("usage: node web/page_picture.mjs SITE_DIR COURSE_FILE OUTPUT.png");
  process.exit(2);
}
const site = await serveFolder(site_dir);
const session = await launchBrowser();
try {
  const page = await session.browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  await page.goto(site.url);
  await page.evaluate(() => window.tarvellPage.ready);
  const picker = await page.$("#open-files");
  await picker.uploadFile(course);
  const name = path.basename(course);
  await page.waitForFunction((n) => window.tarvellPage.courseFiles().some((f) => f.name === n), {}, name);
  await page.type("#course-name", name);
  await page.click("#run-editor");
  await page.waitForFunction(() => window.tarvellPage.timing().frameMs > 0);
  for (const key of ["ArrowRight", "ArrowRight", "ArrowDown"]) await page.keyboard.press(key);
  await new Promise((resolve) => setTimeout(resolve, 500));
  await page.screenshot({ path: output });
  console.log("wrote " + output);
} finally {
  await session.close();
  await site.close();
}
