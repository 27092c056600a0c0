// Real touches and the mouse reach the app: a one-finger (or mouse) drag turns both eyes, a
// two-finger pinch drives the camera's pinch zoom within its bounds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, waitForState, eyesOnScreen,
  capture, regionDifference, touchScreen, PHONE, DESKTOP,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const angleBetween = (a, b) => {
  const dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const len = Math.hypot(...a) * Math.hypot(...b);
  return (Math.acos(Math.min(1, Math.max(-1, dot / len))) * 180) / Math.PI;
};

// A finger on a phone and the mouse on a desktop, dragged from above the nose towards the
// screen's left edge: the patient's right, world +x.
const drags = [
  { name: 'a touch drag', options: PHONE, input: 'touch' },
  { name: 'a mouse drag', options: DESKTOP, input: 'mouse' },
];

for (const drag of drags) {
  test(`${drag.name} turns both eyes towards the pointer, in the state and on the screen`, async () => {
    const { context, page, errors } = await newPage(browser, drag.options);
    try {
      await openApp(page, server.url);
      await sleep(300);
      const { width, height } = drag.options.viewport;
      const from = { x: width * 0.5, y: height * 0.3 }, to = { x: width * 0.06, y: height * 0.3 };
      const eyes = await eyesOnScreen(page);
      const before = await must(page, { op: 'state' });
      const shotBefore = await capture(page);

      let release;
      if (drag.input === 'touch') {
        const touch = await touchScreen(page);
        await touch.glide([{ id: 1, from, to }]);
        release = async () => { await touch.end(); await touch.detach(); };
      } else {
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        for (let i = 1; i <= 10; ++i) {
          await page.mouse.move(from.x + ((to.x - from.x) * i) / 10, from.y);
          await sleep(40);
        }
        release = () => page.mouse.up();
      }
      await sleep(400); // the eyes turn over a few frames
      const during = await must(page, { op: 'state' });
      const shotDuring = await capture(page);
      await release();

      for (const side of ['right', 'left']) {
        const g0 = before.eyes[side].gaze, g1 = during.eyes[side].gaze;
        assert.ok(angleBetween(g0, g1) > 5, `the ${side} eye turned: ${g0} -> ${g1}`);
        assert.ok(g1[0] > g0[0] + 0.05, `the ${side} eye looks further towards +x: ${g0} -> ${g1}`);
        const changed = regionDifference(shotBefore, shotDuring, eyes[side].x, eyes[side].y, 6);
        assert.ok(changed > 8, `the ${side} eye looks different on the screen (mean difference ${changed.toFixed(1)})`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

test('a two-finger pinch zooms the camera and stays within its zoom bounds', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    // The regular view holds the zoom at one value; the muscle view opens a range.
    await must(page, { op: 'call', target: 'GameManager', method: 'ChangeToMuscleView' });
    const opened = await waitForState(page, (s) => s.mode === 'MuscleView' && !s.animating &&
      s.camera.zoomMax > s.camera.zoomMin, 'the muscle view with an open zoom range');
    const { zoomMin, zoomMax } = opened.camera;
    const { width, height } = PHONE.viewport;
    const cx = width / 2, cy = height / 2;
    const touch = await touchScreen(page);

    const pinch = async (fromHalf, toHalf) => {
      await touch.glide([
        { id: 1, from: { x: cx - fromHalf, y: cy }, to: { x: cx - toHalf, y: cy } },
        { id: 2, from: { x: cx + fromHalf, y: cy }, to: { x: cx + toHalf, y: cy } },
      ], 12);
      await touch.end();
      await sleep(200);
      return (await must(page, { op: 'state' })).camera.zoom;
    };

    const cases = [
      // fingers apart and together, then far beyond what the range allows either way
      { from: 40, to: 150 }, { from: 150, to: 40 }, { from: 20, to: 190 }, { from: 190, to: 10 },
    ];
    let zoom = opened.camera.zoom;
    const seen = new Set([zoom]);
    for (const c of cases) {
      const next = await pinch(c.from, c.to);
      assert.ok(next >= zoomMin - 1e-4 && next <= zoomMax + 1e-4, `zoom ${next} within [${zoomMin}, ${zoomMax}]`);
      seen.add(next);
      zoom = next;
    }
    assert.ok(seen.size >= 3, `the pinches changed the zoom: ${[...seen]}`);
    await touch.detach();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
