// The canvas has as many pixels as the screen shows (CSS size × device pixel ratio), follows the
// window's size, survives a lost WebGL context, and hands what it draws over as a PNG download.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, send, must, sleep, eyesOnScreen, capture,
  colourDistance, PHONE, DESKTOP,
} from './lib/app.mjs';
import { decodePng } from './lib/png.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, stats: window.lorvane.stats() };
});

async function waitForCanvas(page, width, height) {
  await page.waitForFunction(([w, h]) => {
    const c = document.getElementById('canvas');
    return c.width === w && c.height === h;
  }, [width, height], { timeout: 5000 });
}

test('the canvas is sharp at every device pixel ratio and follows the window', async () => {
  const cases = [
    { ...PHONE, deviceScaleFactor: 3 },
    { ...PHONE, deviceScaleFactor: 2 },
    { ...DESKTOP, deviceScaleFactor: 1 },
    { ...DESKTOP, viewport: { width: 1001, height: 603 }, deviceScaleFactor: 1.5 },
  ];
  for (const options of cases) {
    const { context, page, errors } = await newPage(browser, options);
    try {
      await openApp(page, server.url);
      const dpr = options.deviceScaleFactor;
      const s = await canvasSize(page);
      const label = `${options.viewport.width}x${options.viewport.height} at ${dpr}`;
      assert.equal(s.width, Math.round(s.cssWidth * dpr), label);
      assert.equal(s.height, Math.round(s.cssHeight * dpr), label);
      // The app's screen is the canvas.
      assert.equal(s.stats.width, s.width, label);
      assert.equal(s.stats.height, s.height, label);

      // Turning the phone (or resizing the window).
      const turned = { width: options.viewport.height, height: options.viewport.width };
      await page.setViewportSize(turned);
      await waitForCanvas(page, Math.round(turned.width * dpr), Math.round(turned.height * dpr));
      await sleep(100);
      const t = await canvasSize(page);
      assert.equal(t.stats.width, t.width, `${label}, turned`);
      assert.equal(t.stats.height, t.height, `${label}, turned`);
      assert.deepEqual(errors, [], label);
    } finally {
      await context.close();
    }
  }
});

test('drawing stops when the WebGL context is lost and comes back when it is restored', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      window.lostContextForTest = gl.getExtension('WEBGL_lose_context');
      window.lostContextForTest.loseContext();
    });
    await page.waitForFunction(() => window.lorvane.stats().gpu === false);
    // The simulation runs on while nothing can be drawn.
    const lostAt = await page.evaluate(() => window.lorvane.stats().frames);
    await sleep(300);
    assert.ok(await page.evaluate(() => window.lorvane.stats().frames) > lostAt);

    await page.evaluate(() => window.lostContextForTest.restoreContext());
    await page.waitForFunction(() => window.lorvane.stats().gpu === true);
    await sleep(300);
    const eyes = await eyesOnScreen(page);
    const shot = await capture(page);
    const eye = shot.patch(eyes.right.x, eyes.right.y, 2);
    const backdrop = shot.at(DESKTOP.viewport.width * 0.03, eyes.right.y);
    assert.ok(colourDistance(eye, backdrop) > 40, `drawn again: ${eye} vs ${backdrop}`);
    assert.equal(await page.isVisible('#notice'), false, 'no notice after a successful restore');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the screenshot command hands the drawn canvas over as a PNG download', async () => {
  const { context, page, errors } = await newPage(browser, { ...DESKTOP, viewport: { width: 640, height: 360 } });
  try {
    // Stepped frames: the download and the page's own picture show the same moment, not two
    // moments of breathing or a blink apart.
    await openApp(page, server.url, '?manual');
    await must(page, { op: 'step', frames: 15 });
    const [download, reply] = await Promise.all([
      page.waitForEvent('download'),
      send(page, { op: 'screenshot', file: 'shots/eyes.png' }),
    ]);
    assert.equal(reply.ok, true, JSON.stringify(reply));
    assert.equal(download.suggestedFilename(), 'eyes.png');
    const png = decodePng(await readFile(await download.path()));
    assert.equal(png.width, 640);
    assert.equal(png.height, 360);
    // The same picture as the page shows.
    const shot = await capture(page);
    const eyes = await eyesOnScreen(page);
    const o = (Math.round(eyes.right.y) * png.width + Math.round(eyes.right.x)) * 4;
    const fromFile = [png.data[o], png.data[o + 1], png.data[o + 2]];
    assert.ok(colourDistance(fromFile, shot.at(eyes.right.x, eyes.right.y)) < 30, `${fromFile} vs the page`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
