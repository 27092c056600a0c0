// The examination views on a phone by real touches: Examine, the nine positions (pictures drawn
// in every tile, a tile sending the eyes), the Hess chart (its fields drawn, saved as a download),
// and back to the regular view each time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE, until,
  elementOnScreen, capture, screenToCss, colourDistance, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const EXAMINE = 'Canvas/Lerp Targets/Top Elements/Examine Button';
const ENTRY = (caption) => `Canvas/Examine Chooser/Card/Entries/${caption} Button`;
const NINE = 'Canvas/Nine Positions View';
const HESS = 'Canvas/Hess Chart View';

// Each tap waits for the page to take it.
const tapAndWait = (touch, at) => tap(touch, at, { holdMs: 80, settleMs: 80 });

async function examination(page) {
  return (await must(page, { op: 'state' })).examination;
}

async function openView(page, touch, caption, key) {
  await tapAndWait(touch, await elementOnScreen(page, EXAMINE));
  await until(async () => { const e = await examination(page); return e.chooser && !e.fading; }, 'the chooser');
  await tapAndWait(touch, await elementOnScreen(page, ENTRY(caption)));
  await until(async () => { const e = await examination(page); return e.view === key && !e.fading; }, caption);
}

async function closeView(page, touch, panel) {
  await tapAndWait(touch, await elementOnScreen(page, `${panel}/Back Button`));
  await until(async () => { const e = await examination(page); return e.view === null && !e.fading; }, 'closed');
}

// The CSS rectangle of an element: [left, top, right, bottom].
async function cssRect(page, path) {
  const [x0, y0, x1, y1] = (await must(page, { op: 'get', path })).object.components.rect.screenRect;
  const a = await screenToCss(page, [x0, y1]), b = await screenToCss(page, [x1, y0]);
  return [a.x, a.y, b.x, b.y];
}

test('the nine positions and the Hess chart open by touch on a phone and show what they measure', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    await must(page, { op: 'model', name: 'clinical' });
    await must(page, { op: 'set', path: 'Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/CNVI', value: true });
    const touch = await touchScreen(page);

    await openView(page, touch, 'Nine positions', 'ninegaze');
    await until(async () => (await must(page, { op: 'get', path: NINE })).object.components.NineGazeView.picturesDrawn >= 9,
      'the pictures drawn');
    await sleep(200);
    const shot = await capture(page);
    const surface = [242, 245, 250];
    for (const tile of ['primary', 'right', 'left', 'up', 'down', 'upRight', 'upLeft', 'downRight', 'downLeft']) {
      const [l, t, r, b] = await cssRect(page, `${NINE}/Grid/${tile} Tile/Picture`);
      const y = (t + b) / 2;
      // Across the eye line: skin, eyes and lashes, nothing like the tile's flat surface.
      let far = 0, darkest = 255 * 3, lightest = 0;
      for (let x = l + 3; x < r - 3; x += 1) {
        const c = shot.at(x, y);
        if (colourDistance(c, surface) > 40) ++far;
        darkest = Math.min(darkest, c[0] + c[1] + c[2]);
        lightest = Math.max(lightest, c[0] + c[1] + c[2]);
      }
      assert.ok(far > (r - l) * 0.6, `${tile}: the picture is drawn (${far} of ${Math.round(r - l)})`);
      assert.ok(lightest - darkest > 120, `${tile}: eyes and skin (${darkest}..${lightest})`);
    }
    // A tile sends the live eyes there (to the patient's right: +x of the fixing left eye's gaze).
    await tapAndWait(touch, await elementOnScreen(page, `${NINE}/Grid/right Tile`));
    await until(async () => (await must(page, { op: 'state' })).eyes.left.gaze[0] > 0.3, 'the eyes turned right');
    await closeView(page, touch, NINE);

    await openView(page, touch, 'Hess chart', 'hess');
    await sleep(300);
    const hess = await must(page, { op: 'hess' });
    assert.equal(hess.left.smaller, true, 'the right eye, plotted while the left fixes, has the smaller field');
    const chart = await capture(page);
    for (const [name, ink] of [['Left Eye Chart', [33, 107, 194]], ['Right Eye Chart', [199, 51, 41]]]) {
      const [l, t, r, b] = await cssRect(page, `${HESS}/Charts/${name}/Picture`);
      let inked = 0;
      for (let y = t + 2; y < b - 2; y += 2)
        for (let x = l + 2; x < r - 2; x += 2) if (colourDistance(chart.at(x, y), ink) < 60) ++inked;
      assert.ok(inked > 100, `${name}: its measured field is drawn (${inked} samples)`);
    }
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      tapAndWait(touch, await elementOnScreen(page, `${HESS}/Save Button`)),
    ]);
    assert.equal(download.suggestedFilename(), 'hess-chart.png');
    await closeView(page, touch, HESS);
    const regular = (await must(page, { op: 'get', path: 'Canvas/Lerp Targets/Default Panel' })).object.components.fadingGroup;
    assert.equal(regular.alpha, 1);
    assert.equal(regular.interactable, true);
    await touch.detach();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
