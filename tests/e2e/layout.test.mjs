// The page on every screen it is made for: the interface measured in CSS pixels as the browser
// gives the device pixel ratio (touch targets, the eyes uncovered and large on an upright phone),
// the HTML field over the comment field matching its drawn box after a real tap, and a screenshot
// of each screen (build/screenshots/, for the README and for a look by eye).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import {
  REPO, startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, eyesOnScreen, touchScreen,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const SHOTS = path.join(REPO, 'build/screenshots');
const touchDevice = (width, height, dpr) =>
  ({ viewport: { width, height }, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
const PROFILES = [
  { name: 'phone-portrait', options: touchDevice(390, 844, 3) },
  { name: 'phone-landscape', options: touchDevice(844, 390, 3) },
  { name: 'small-phone', options: touchDevice(360, 640, 2) },
  { name: 'tablet-landscape', options: touchDevice(1180, 820, 2) },
  { name: 'tablet-portrait', options: touchDevice(820, 1180, 2) },
  { name: 'desktop', options: { viewport: { width: 1024, height: 640 }, deviceScaleFactor: 1 } },
];
const BUTTONS = [
  'Canvas/Lerp Targets/Top Elements/Feedback Button',
  'Canvas/Lerp Targets/Top Elements/Credits Button',
  'Canvas/Lerp Targets/Default Panel/Right Eye Button',
  'Canvas/Lerp Targets/Default Panel/Left Eye Button',
  'Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Muscle View Button',
  'Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Reset Button',
  'Canvas/Lerp Targets/Top Elements/Cases Button',
];
const FIELD = 'Canvas/Feedback Panel/Valid/Comment Field';

// An interface element's box in CSS pixels from the page's upper left corner.
async function cssBox(page, elementPath) {
  const { object } = await must(page, { op: 'get', path: elementPath });
  const [x0, y0, x1, y1] = object.components.rect.screenRect;
  const { height, scale } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { height: c.height, scale: c.width / c.getBoundingClientRect().width };
  });
  return { left: x0 / scale, top: (height - y1) / scale, width: (x1 - x0) / scale, height: (y1 - y0) / scale };
}

async function tapAt(page, at, touch) {
  if (!touch) return page.mouse.click(at.x, at.y);
  const t = await touchScreen(page);
  await t.start([{ ...at, id: 1 }]);
  await sleep(60);
  await t.end();
  await t.detach();
}

for (const profile of PROFILES) {
  test(`the ${profile.name} screen: touch targets, uncovered eyes and a field overlay that fits`, async () => {
    const { context, page, errors } = await newPage(browser, profile.options);
    try {
      await openApp(page, server.url);
      await sleep(500);
      await mkdir(SHOTS, { recursive: true });
      await writeFile(path.join(SHOTS, `${profile.name}.png`), await page.screenshot({ type: 'png' }));

      const { width, height } = profile.options.viewport;
      const eyes = await eyesOnScreen(page);
      const boxes = await Promise.all(BUTTONS.map((p) => cssBox(page, p)));
      boxes.forEach((b, i) => {
        assert.ok(Math.min(b.width, b.height) >= 44, `${BUTTONS[i]}: ${b.width} x ${b.height} CSS px`);
        assert.ok(b.left >= -0.5 && b.top >= -0.5 && b.left + b.width <= width + 0.5 && b.top + b.height <= height + 0.5,
          `${BUTTONS[i]} lies on the screen`);
        for (const e of [eyes.right, eyes.left])
          assert.ok(!(e.x >= b.left && e.x <= b.left + b.width && e.y >= b.top && e.y <= b.top + b.height),
            `${BUTTONS[i]} covers an eye`);
      });
      for (const e of [eyes.right, eyes.left]) assert.ok(e.x > 0 && e.x < width && e.y > 0 && e.y < height);
      if (profile.name === 'phone-portrait')
        assert.ok(Math.abs(eyes.left.x - eyes.right.x) >= 110, `pupils ${Math.abs(eyes.left.x - eyes.right.x)} CSS px apart`);

      // The feedback form, opened and its field tapped as a user does.
      const opener = await cssBox(page, BUTTONS[0]);
      await tapAt(page, { x: opener.left + opener.width / 2, y: opener.top + opener.height / 2 }, profile.options.hasTouch);
      await sleep(700);
      const field = await cssBox(page, FIELD);
      await tapAt(page, { x: field.left + field.width / 2, y: field.top + field.height / 2 }, profile.options.hasTouch);
      await page.waitForSelector('.lv-text-overlay', { state: 'visible' });
      const overlay = await page.evaluate(() => {
        const r = document.querySelector('.lv-text-overlay').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      for (const k of ['left', 'top', 'width', 'height'])
        assert.ok(Math.abs(overlay[k] - field[k]) <= 1, `the HTML field's ${k}: ${overlay[k]} against ${field[k]} drawn`);
      assert.ok(field.top >= 0 && field.top + field.height <= height && field.left + field.width <= width,
        'the comment field lies on the screen');
      await writeFile(path.join(SHOTS, `${profile.name}-feedback.png`), await page.screenshot({ type: 'png' }));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}
