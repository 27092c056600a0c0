// The service worker keeps the app shell: with the server gone, a reload still starts the app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launchBrowser, newPage, openApp, must, DESKTOP } from './lib/app.mjs';

test('a reload with the server stopped starts from the service worker', async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { context, page, errors } = await newPage(browser, DESKTOP);
    await openApp(page, server.url);
    // The worker is installed and controls the page.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 10000 });
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('lorvane-shell-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname.replace(/^\//, ''));
    });
    for (const file of ['index.html', 'boot.js', 'lorvane.js', 'lorvane.wasm', 'app.css', 'manifest.webmanifest'])
      assert.ok(cached.includes(file), `${file} is cached: ${cached}`);

    await server.stop();
    await page.evaluate(() => { window.lorvane.firstFrameMs = null; });
    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    assert.ok(await page.evaluate(() => window.lorvane.firstFrameMs > 0), 'drawn offline');
    const state = await must(page, { op: 'state' });
    assert.ok(state.frame > 0);

    // Any address of the page works offline, ?manual included.
    await page.goto(server.url + '?manual');
    await page.evaluate(() => window.lorvane.ready);
    assert.equal((await must(page, { op: 'step', frames: 2 })).frame, 2);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
  }
});
