// The cover test on a phone with real touches: a tap on the top bar's cover test button brings the
// occluder, a finger drags it over the left eye, and the picture shows the blade where that eye
// was while the right eye stays in sight.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, waitForState, eyesOnScreen,
  elementOnScreen, objectOnScreen, capture, colourDistance, touchScreen, PHONE,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

test('a finger drags the occluder over an eye on a phone, and the picture shows it covered', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    await sleep(300);
    const eyes = await eyesOnScreen(page);
    const before = await capture(page);
    const touch = await touchScreen(page);

    const button = await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Cover Test Button');
    await touch.start([{ ...button, id: 1 }]);
    await sleep(60);
    await touch.end();
    await waitForState(page, (s) => s.cover === 'none' && s.prism === null, 'the cover test');
    const occluder = await objectOnScreen(page, 'Camera Pivot/Main Camera/Occluder');

    await touch.glide([{ id: 2, from: occluder, to: eyes.left }], 12);
    await touch.end();
    await touch.detach();
    const covered = await waitForState(page, (s) => s.cover === 'left' && !s.refixing, 'the left eye covered');
    assert.equal(covered.fixing, 'right');
    assert.equal(covered.mode, 'Regular', 'the drag opened no panel');

    const after = await capture(page);
    if (process.env.LV_SHOT) await page.screenshot({ path: process.env.LV_SHOT });
    // Squares of 12 CSS pixels about each eye's centre: the iris and some of the white.
    const blade = after.patch(eyes.left.x, eyes.left.y, 12);
    assert.ok(Math.max(...blade) < 70, `the dark blade hides the left eye: ${blade.map(Math.round)}`);
    assert.ok(colourDistance(before.patch(eyes.left.x, eyes.left.y, 12), blade) > 60, 'the left eye looks covered');
    const right = after.patch(eyes.right.x, eyes.right.y, 12);
    assert.ok(colourDistance(before.patch(eyes.right.x, eyes.right.y, 12), right) < 40,
      `the right eye stays in sight: ${right.map(Math.round)}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
