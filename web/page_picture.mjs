// Takes the README's pictures of the page: the page in headless chromium
// with a course opened from disk and the editor on it, in a desktop's
// window (docs/web-page.png) and on a phone's screen, with touch and the
// key bar (docs/web-page-phone.png).
//   node web/page_picture.mjs SITE_DIR COURSE_FILE DESKTOP.png PHONE.png
// (scripts/web-picture.sh makes the course and calls it.)
import path from "node:path";
import { serveFolder, launchBrowser } from "./tests/browser_session.mjs";

const [site_dir, course, desktop, phone] = process.argv.slice(2);
if (!site_dir || !course || !desktop || !phone) {
  console.error("usage: node web/page_picture.mjs SITE_DIR COURSE_FILE DESKTOP.png PHONE.png");
  process.exit(2);
}

async function picture(browser, viewport, touch, output) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (touch) {
    const client = await page.createCDPSession();
    await client.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }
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
  if (touch) await page.evaluate(() => document.getElementById("programs").scrollIntoView());
  await page.screenshot({ path: output });
  console.log("wrote " + output);
  await context.close();
}

const site = await serveFolder(site_dir);
const session = await launchBrowser();
try {
  await picture(session.browser, { width: 1200, height: 900 }, false, desktop);
  await picture(session.browser, { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, true, phone);
} finally {
  await session.close();
  await site.close();
}
