// The cover test on a phone with real touches: taps on Examine and the chooser's "Cover test" bring
// the occluder, a finger drags it over the left eye, and the picture shows the blade where that eye
// was while the right eye stays in sight.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, waitForState, eyesOnScreen,
  elementOnScreen, objectOnScreen, capture, colourDistance, touchScreen, until, PHONE, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

test('a finger drags the occluder over an eye on a phone, and the picture shows it covered', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    // The pictures before and after are compared about the eyes: no blink may fall on either.
    await must(page, { op: 'press', path: 'Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Blink Button' });
    await waitForState(page, (s) => s.eyes.right.disableBlinking && ['right', 'left'].every((e) => s.eyes[e].lidClosure < 0.5 && Math.abs(s.eyes[e].lidAngle) < 3),
      'blinking off and the lids open');
    await sleep(300);
    const eyes = await eyesOnScreen(page);
    const before = await capture(page);
    const touch = await touchScreen(page);

    await tap(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Examine Button'));
    // Each fade runs on the page's clock; a tap is taken once it has ended.
    const faded = (path) => until(async () =>
      (await must(page, { op: 'get', path })).object.components.fadingGroup.alpha === 1, `${path} shown`);
    await faded('Canvas/Examine Chooser');
    await tap(touch, await elementOnScreen(page, 'Canvas/Examine Chooser/Card/Entries/Cover test Button'));
    await faded('Canvas/Cover Test View');
    assert.equal((await must(page, { op: 'state' })).examination.view, 'cover');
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
