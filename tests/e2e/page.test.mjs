// The page loads cleanly, draws the eyes, talks the automation language and, with ?manual,
// leaves the stepping to the automation.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, send, must, sleep, eyesOnScreen, capture,
  colourDistance, DESKTOP,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

test('loads without a console error and draws both eyes over the backdrop', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    assert.ok(await page.evaluate(() => window.lorvane.firstFrameMs > 0), 'the first frame was reported');
    await sleep(300);
    const eyes = await eyesOnScreen(page);
    const shot = await capture(page);
    for (const side of ['right', 'left']) {
      const { x, y } = eyes[side];
      // The backdrop at the eye's height, beside the head.
      const backdrop = shot.at(DESKTOP.viewport.width * 0.03, y);
      const eye = shot.patch(x, y, 2);
      assert.ok(colourDistance(eye, backdrop) > 40,
        `the ${side} eye at (${x.toFixed(0)}, ${y.toFixed(0)}) is drawn: ${eye} vs backdrop ${backdrop}`);
    }
    // The patient's right eye is on the screen's left.
    assert.ok(eyes.right.x < eyes.left.x);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('window.lorvane.send takes objects or JSON text and answers bad commands with a sentence', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    const cases = [
      { command: { op: 'state' }, ok: true },
      { command: '{"op":"state"}', ok: true },
      { command: '{"op":"state"', ok: false, error: /JSON/i },
      { command: { op: 'no such op' }, ok: false, error: /unknown op|no such op/i },
      // An error from deep inside an operation's argument conversion is answered too.
      {
        command: { op: 'call', target: 'Eye:right', method: 'SetMuscleContraction', args: ['Foo', 1] },
        ok: false,
        error: /argument 1 of Eye.SetMuscleContraction: "Foo" is not a name of eyeMuscles/,
      },
      // The loop runs by itself here: stepping is refused.
      { command: { op: 'step' }, ok: false, error: /manual/ },
    ];
    for (const c of cases) {
      const reply = await send(page, c.command);
      assert.equal(reply.ok, c.ok, `${JSON.stringify(c.command)} -> ${JSON.stringify(reply)}`);
      if (c.error) assert.match(reply.error, c.error);
    }
    // The frame loop runs by itself with the real clock, never faster than 30 frames per second.
    // (How much slower depends on the machine: headless Chromium draws in software.)
    const a = await must(page, { op: 'state' });
    await sleep(1000);
    const b = await must(page, { op: 'state' });
    const frames = b.frame - a.frame;
    assert.ok(frames >= 3 && frames <= 33, `${frames} frames in one second`);
    // Frame durations are the real ones, each limited to 0.1 s.
    const advanced = b.time - a.time;
    assert.ok(advanced <= 1.25 && advanced >= Math.min(1, frames * 0.1) - 0.25, `frame time advanced by ${advanced} s`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('numbers in commands and replies: a slider holds the float nearest the text, shown in its fewest digits', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url, '?manual');
    const slider = (await must(page, { op: 'state' })).eyes.right.panel.contractionSliders.LateralRectus;
    const cases = [
      ['0.3333333333333333', 0.33333334],
      ['0.30000001192092896', 0.3],
      ['1E-1', 0.1],
      ['0.1e1', 1],
      ['-2.5e-1', -0.25],
      ['1e-7', 1e-7],
      ['0.1000000000000000055511151231257827021181583404541015625', 0.1],
      ['0.5000000298023223876953125', 0.5], // halfway between two floats: the even one
      ['1e-40', 1e-40], // below the normal floats
      ['1.4e-45', 1e-45],
      ['7e-46', 0],
      ['5e-324', 0],
    ];
    for (const [text, shown] of cases) {
      const reply = await send(page, `{"op":"set","path":${JSON.stringify(slider)},"value":${text}}`);
      assert.deepEqual(reply, { ok: true, value: shown }, text);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('with ?manual the loop stands still and step runs frames', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url, '?manual');
    const first = await must(page, { op: 'state' });
    await sleep(300);
    assert.equal((await must(page, { op: 'state' })).frame, first.frame, 'no frame runs by itself');
    const stepped = await must(page, { op: 'step', frames: 30, dt: 1 / 30 });
    assert.equal(stepped.frame, first.frame + 30);
    assert.ok(Math.abs(stepped.time - first.time - 1) < 1e-3);
    // What the steps drew is on the canvas.
    assert.ok(await page.evaluate(() => window.lorvane.firstFrameMs > 0));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('nothing runs while the page is hidden, and the time spent hidden is not simulated', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hidden = await must(page, { op: 'state' });
    await sleep(1000);
    const still = await must(page, { op: 'state' });
    assert.equal(still.frame, hidden.frame, 'no frames while hidden');
    await setHidden(false);
    await page.waitForFunction((f) => window.lorvane.send({ op: 'state' }).frame > f + 2, hidden.frame);
    const resumed = await must(page, { op: 'state' });
    const frames = resumed.frame - hidden.frame;
    // About one frame's duration per frame run: the hidden second is skipped.
    assert.ok(resumed.time - hidden.time < frames / 30 + 0.15,
      `${(resumed.time - hidden.time).toFixed(3)} s simulated in ${frames} frames`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
