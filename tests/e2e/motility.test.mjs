// The clinical model is switched on by real touches on a phone (the eye's panel opened, scrolled
// to its "Deviations" switches, the switch tapped), stored in localStorage, and there again after
// a reload; the deviation readout it offers appears in the regular view.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE, until, elementOnScreen, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const CONTENT = 'Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/';
const SWITCH = CONTENT + 'Deviations/Clinical Model Toggle';
const READOUT_SWITCH = CONTENT + 'Deviations/Deviation Readout Toggle';

// Each tap waits for the page to take it.
const tapAndWait = (touch, at) => tap(touch, at, { holdMs: 80, settleMs: 80 });

// Scrolls the panel with the finger until the element's centre is in its upper part.
async function scrollTo(page, touch, path) {
  for (let i = 0; i < 20; ++i) {
    const at = await elementOnScreen(page, path);
    if (at.y > 100 && at.y < PHONE.viewport.height - 60) return at;
    const x = 30; // the panel's left margin: labels, no controls
    await touch.glide([{ id: 1, from: { x, y: 600 }, to: { x, y: 400 } }], 8, 30);
    await touch.end();
    await sleep(300);
  }
  throw new Error(`could not scroll ${path} into view`);
}

test('the clinical model is switched by touch on the eye panel and stored', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    await sleep(300);
    assert.equal((await must(page, { op: 'state' })).model, 'seed');
    const touch = await touchScreen(page);
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Default Panel/Right Eye Button'));
    // The panel slides in on the page's real clock, which a loaded machine slows down.
    await until(async () => {
      const panel = await must(page, { op: 'get', path: 'Canvas/Lerp Targets/Right Eye Panel' });
      return panel.object.components.rect.screenRect[0] >= -1;
    }, 'the panel on the screen');
    await sleep(300); // and comes to rest
    await tapAndWait(touch, await scrollTo(page, touch, SWITCH));
    await until(async () => (await must(page, { op: 'state' })).model === 'clinical', 'the clinical model');
    assert.equal(await page.evaluate(() => localStorage.getItem('lorvane:Eye Model')), 'clinical');
    await tapAndWait(touch, await scrollTo(page, touch, READOUT_SWITCH));
    await until(async () => (await must(page, { op: 'state' })).readout, 'the readout switched on');
    const readout = await must(page, { op: 'get', path: 'Canvas/Deviation Readout/Text' });
    assert.match(readout.object.components.text.text, /eye fixing/);
    await touch.detach();

    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    const s = await must(page, { op: 'state' });
    assert.equal(s.model, 'clinical');
    assert.equal(s.readout, true);
    const toggle = await must(page, { op: 'get', path: SWITCH });
    assert.equal(toggle.object.components.toggle.isOn, true);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
