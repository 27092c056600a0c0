// What a finger reaches on a phone, by real touch events: the torch dragged to a pupil, the
// muscle view's orbit, and an eye panel's list (and the mouse wheel on a desktop).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, waitForState, objectOnScreen, capture, regionDifference, touchScreen, PHONE, DESKTOP, elementOnScreen, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const BUTTONS = 'Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/';
const RIGHT_LIST = 'Canvas/Lerp Targets/Right Eye Panel/Scroll View';

// Waits until the page has drawn `n` more frames (a loaded machine may draw only a few a second).
async function frames(page, n) {
  const start = (await must(page, { op: 'state' })).frame;
  const end = Date.now() + 30000;
  while ((await must(page, { op: 'state' })).frame < start + n) {
    if (Date.now() > end) throw new Error(`${n} frames did not come within 30 s`);
    await sleep(20);
  }
}

// Waits until the side panel is open and has stopped sliding.
async function panelOpen(page) {
  const end = Date.now() + 20000;
  for (;;) {
    const m = (await must(page, { op: 'get', path: 'Canvas' })).object.components.GameManager;
    if (m.notCentered && !m.sliding) return;
    if (Date.now() > end) throw new Error('the panel did not open');
    await sleep(50);
  }
}

const luminance = (c) => 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];

// Device pixels within 3 units of a pupil's centre darker than half its iris, the iris sampled
// on a ring 4 to 6 units out on the `outward` side (-1: towards the screen's left). A unit is a
// 64th of the distance between the pupils on the screen (a CSS pixel with the face as big as a
// phone shows it in the regular view).
function pupilArea(shot, at, outward, unit) {
  const step = 1 / shot.scale;
  let iris = 0, n = 0;
  for (let dy = -6 * unit; dy <= 6 * unit; dy += step)
    for (let dx = 0; dx <= 6 * unit; dx += step) {
      const r = Math.hypot(dx, dy) / unit;
      if (r < 4 || r > 6) continue;
      iris += luminance(shot.at(at.x + outward * dx, at.y + dy));
      ++n;
    }
  const threshold = (iris / n) * 0.5;
  let dark = 0;
  for (let dy = -3 * unit; dy <= 3 * unit; dy += step)
    for (let dx = -3 * unit; dx <= 3 * unit; dx += step)
      if (Math.hypot(dx, dy) <= 3 * unit && luminance(shot.at(at.x + dx, at.y + dy)) < threshold) ++dark;
  return dark;
}
const signed = (a) => (a > 180 ? a - 360 : a);
const angleBetween = (a, b) => {
  const dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return (Math.acos(Math.min(1, dot / (Math.hypot(...a) * Math.hypot(...b)))) * 180) / Math.PI;
};

test('a finger drags the torch from its start to the right pupil, and both pupils constrict', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    const touch = await touchScreen(page);
    await tap(touch, await elementOnScreen(page, BUTTONS + 'Pupil View Button'));
    const opened = await waitForState(page, (s) => s.mode === 'Pupils' && !s.animating && s.tool,
      'the pupil view with its torch');
    assert.equal(opened.eyes.right.pupil, 80);
    assert.equal(opened.eyes.left.pupil, 80);
    await frames(page, 5);
    const pupils = {
      right: await objectOnScreen(page, 'Head Root/Eyes/right eye parent/eyeball_right_j/Right Pupil Centre'),
      left: await objectOnScreen(page, 'Head Root/Eyes/left eye parent/eyeball_left_j/Left Pupil Centre'),
    };
    const shotBefore = await capture(page);

    const torch = await objectOnScreen(page, 'Camera Pivot/Main Camera/Flashlight');
    await touch.glide([{ id: 1, from: torch, to: pupils.right }], 20, 40);
    await frames(page, 8);
    const lit = await must(page, { op: 'state' });
    const shotLit = await capture(page);
    await touch.end();
    await touch.detach();

    assert.ok(Math.abs(lit.tool.localPosition[0] - opened.tool.localPosition[0]) > 0.1,
      `the torch moved sideways: ${opened.tool.localPosition} -> ${lit.tool.localPosition}`);
    assert.ok(Math.abs(lit.tool.localPosition[0]) <= 0.145 + 1e-4, 'within the sideways limit');
    assert.ok(lit.eyes.right.pupil < 40, `direct reflex: right pupil ${lit.eyes.right.pupil}`);
    assert.ok(Math.abs(lit.eyes.left.pupil - lit.eyes.right.pupil) < 1e-3,
      `consensual reflex: left ${lit.eyes.left.pupil}, right ${lit.eyes.right.pupil}`);
    for (const side of ['right', 'left']) {
      // The torch lies towards the nose: each eye is judged against its iris on the outer side.
      const outward = side === 'right' ? -1 : 1;
      const unit = Math.hypot(pupils.left.x - pupils.right.x, pupils.left.y - pupils.right.y) / 64;
      const before = pupilArea(shotBefore, pupils[side], outward, unit);
      const litArea = pupilArea(shotLit, pupils[side], outward, unit);
      assert.ok(litArea < before * 0.7, `the ${side} pupil looks smaller: ${before} -> ${litArea} dark pixels`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the muscle view turns with the finger, coasts briefly after a flick and stops under a still finger', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    const touch = await touchScreen(page);
    await tap(touch, await elementOnScreen(page, BUTTONS + 'Muscle View Button'));
    await waitForState(page, (s) => s.mode === 'MuscleView' && !s.animating, 'the muscle view');
    await frames(page, 5);
    const yaw = async () => signed((await must(page, { op: 'state' })).camera.pivotEuler[1]);
    const from = { x: 60, y: 300 };
    const start = await yaw();
    const shotBefore = await capture(page);

    // A slow drag of 120 CSS pixels, then the finger holds still.
    await touch.glide([{ id: 1, from, to: { x: from.x + 120, y: from.y } }], 12, 40);
    await frames(page, 2); // the last move's frame
    const moved = await yaw();
    assert.ok(moved - start > 20 && moved - start < 100, `turned with the finger: ${start} -> ${moved}`);
    await frames(page, 10);
    const held = await yaw();
    assert.ok(Math.abs(held - moved) < 0.01, `a still finger holds the head: ${moved} -> ${held}`);
    await touch.end();
    await frames(page, 15);
    const released = await yaw();
    assert.ok(Math.abs(released - moved) < 1, `no coast after holding still: ${moved} -> ${released}`);
    const shotTurned = await capture(page);
    const { width, height } = PHONE.viewport;
    const changed = regionDifference(shotBefore, shotTurned, width / 2, height / 2, 40);
    assert.ok(changed > 5, `the head looks turned (mean difference ${changed.toFixed(1)})`);

    // A flick: it coasts on, then settles within about half a second.
    await touch.glide([{ id: 1, from: { x: 300, y: 300 }, to: { x: 200, y: 300 } }], 3, 20);
    const flicked = await yaw();
    await touch.end();
    await frames(page, 25);
    const settled = await yaw();
    await frames(page, 10);
    assert.ok(Math.abs((await yaw()) - settled) < 0.01, 'settled');
    assert.ok(settled < flicked, `coasted on in the flick's direction: ${flicked} -> ${settled}`);
    await touch.detach();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a vertical drag scrolls an eye panel even from a slider; only a drag along a slider moves it', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    const touch = await touchScreen(page);
    await tap(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Default Panel/Right Eye Button'));
    await panelOpen(page);
    const list = async () => (await must(page, { op: 'get', path: RIGHT_LIST })).object.components.scrollView.position[1];
    const value = async (path) => (await must(page, { op: 'get', path })).object.components.slider.value;
    const s0 = await must(page, { op: 'state' });
    const contraction = s0.eyes.right.panel.contractionSliders.MedialRectus;
    const strength = s0.eyes.right.panel.strengthSliders.MedialRectus;

    // Along the strength slider: it moves, the list stays.
    const top = await list();
    const st = await elementOnScreen(page, strength);
    const strong = await value(strength);
    await touch.glide([{ id: 1, from: st, to: { x: st.x - 70, y: st.y + 4 } }], 10, 40);
    await touch.end();
    await frames(page, 3);
    assert.ok((await value(strength)) < strong - 0.1, 'the slider followed the finger');
    assert.equal(await list(), top);

    // Up from the contraction slider: the list scrolls; the slider and the eyes stay.
    await frames(page, 10);
    const held = await must(page, { op: 'state' });
    const c = await elementOnScreen(page, contraction);
    const before = await value(contraction);
    await touch.glide([{ id: 1, from: c, to: { x: c.x + 8, y: c.y - 160 } }], 12, 40);
    await touch.end();
    await frames(page, 5);
    const after = await must(page, { op: 'state' });
    assert.ok((await list()) < top - 0.05, `the list scrolled: ${top} -> ${await list()}`);
    assert.equal(await value(contraction), before);
    assert.ok(angleBetween(after.eyes.right.gaze, held.eyes.right.gaze) < 0.01, 'the eyes stayed');
    await touch.detach();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the mouse wheel scrolls an eye panel on a desktop', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    const button = await elementOnScreen(page, 'Canvas/Lerp Targets/Default Panel/Right Eye Button');
    await page.mouse.click(button.x, button.y);
    await panelOpen(page);
    const list = async () => (await must(page, { op: 'get', path: RIGHT_LIST })).object.components.scrollView.position[1];
    const over = await elementOnScreen(page, RIGHT_LIST);
    await page.mouse.move(over.x, over.y);
    const top = await list();
    await page.mouse.wheel(0, 300);
    await frames(page, 3);
    assert.ok((await list()) < top - 0.05, `scrolled down: ${top} -> ${await list()}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
