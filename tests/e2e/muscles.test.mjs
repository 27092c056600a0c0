// The muscle view under real touches on a phone: "Label all muscles" labels every muscle, and a
// finger drawn 40 CSS pixels along a muscle towards its origin pulls it by 0.3 and turns the globe.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, waitForState, touchScreen, screenToCss,
  elementOnScreen, until, PHONE, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const BUTTONS = 'Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/';
const RIGHT = 'Head Root/Muscle View Models/Right Eye Muscles/';
const get = async (page, path) => (await must(page, { op: 'get', path })).object;

test('a phone labels every muscle with one tap, and a 40 px drag pulls a muscle and turns its globe', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    const touch = await touchScreen(page);
    await tap(touch, await elementOnScreen(page, BUTTONS + 'Muscle View Button'));
    await waitForState(page, (s) => s.mode === 'MuscleView' && !s.animating, 'the muscle view');

    await tap(touch, await elementOnScreen(page, 'Canvas/Muscle View Panel/Label Muscles/Label Muscles Toggle'));
    await until(async () => (await get(page, 'Canvas/Muscle View Panel/Muscle Labels')).activeInHierarchy, 'the labels');
    const label = await get(page, 'Canvas/Muscle View Panel/Muscle Labels/Right LateralRectus Label/Name');
    assert.equal(label.components.text.text, 'Lateral rectus');

    // The lateral rectus' line on the screen, from its insertion towards its origin.
    const collider = await get(page, RIGHT + 'Screen Left Muscle Colliders/LateralRectus');
    const [origin, insertion] = await Promise.all(collider.components.collider.screenEnds.map((p) => screenToCss(page, p)));
    const from = await screenToCss(page, collider.screenPoint);
    const len = Math.hypot(origin.x - insertion.x, origin.y - insertion.y);
    const to = { x: from.x + (origin.x - insertion.x) / len * 40, y: from.y + (origin.y - insertion.y) / len * 40 };
    const before = (await must(page, { op: 'state' })).eyes.right.contractions.LateralRectus;
    await touch.glide([{ id: 1, from, to }], 8, 40);
    await sleep(300);
    const held = (await must(page, { op: 'state' })).eyes.right.contractions.LateralRectus;
    assert.ok(Math.abs(held - before + 0.3) < 0.04, `pulled by 0.3: ${before} -> ${held}`);
    const [x, y, z, w] = (await get(page, RIGHT + 'Globe')).rotation;
    const sightX = 2 * (x * z + w * y); // the line of sight's x after the turn
    assert.ok(sightX > 0.2, `the globe turns outwards: ${sightX}`);
    await touch.end();
    await waitForState(page, (s) => Math.abs(s.eyes.right.contractions.LateralRectus - before) < 1e-4, 'the snap back');
    await touch.detach();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
