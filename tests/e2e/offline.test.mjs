// The service worker keeps the app shell: with the server gone, a reload still starts the app;
// a new build replaces the old shell and the page offers to reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer, launchBrowser, newPage, openApp, must, sleep, SITE, DESKTOP } from './lib/app.mjs';

const shellCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('lorvane-shell-')));

test('a reload with the server stopped starts from the service worker', async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { context, page, errors } = await newPage(browser, DESKTOP);
    // Bodies of the module that came over the network: the worker's copy at install revalidates
    // what the page has just downloaded instead of downloading it a second time.
    const wasmBodies = [];
    context.on('requestfinished', (request) => {
      if (new URL(request.url()).pathname === '/lorvane.wasm')
        wasmBodies.push(request.sizes().then((s) => s.responseBodySize));
    });
    await openApp(page, server.url);
    // The worker is installed and controls the page.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 10000 });
    const bodies = (await Promise.all(wasmBodies)).filter((n) => n > 0);
    assert.equal(bodies.length, 1, `lorvane.wasm downloaded ${bodies.length} times`);
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('lorvane-shell-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname);
    });
    // The page itself is kept under the address it was opened at.
    for (const file of ['/', '/boot.js', '/lorvane.js', '/lorvane.wasm', '/app.css', '/manifest.webmanifest'])
      assert.ok(cached.includes(file), `${file} is cached: ${cached}`);
    // Every icon that the manifest names, and the page's own.
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch('manifest.webmanifest')).json();
      const own = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')].map((l) => l.href);
      return [...manifest.icons.map((i) => new URL(i.src, location.href).href), ...own].map((u) => new URL(u).pathname);
    });
    assert.ok(icons.length >= 4, `icons: ${icons}`);
    for (const icon of icons) assert.ok(cached.includes(icon), `${icon} is cached: ${cached}`);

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

test('a new build replaces the cached shell and the page offers to reload', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'lorvane-site-'));
  await cp(SITE, dir, { recursive: true });
  const server = await startServer(dir);
  const browser = await launchBrowser();
  try {
    const { context, page, errors } = await newPage(browser, DESKTOP);
    await openApp(page, server.url);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 10000 });
    const [oldCache] = await shellCaches(page);
    assert.ok(oldCache);

    // What a new build does: a changed file and a service worker with a new version.
    const boot = path.join(dir, 'boot.js');
    await writeFile(boot, (await readFile(boot, 'utf8')) + '\nwindow.lorvaneBuildForTest = 2;\n');
    const sw = path.join(dir, 'sw.js');
    await writeFile(sw, (await readFile(sw, 'utf8')).replace(/const VERSION\s*=\s*(['"])[^'"]*\1/, "const VERSION = 'next'"));

    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    // The new worker takes over while the old shell still runs the page: it says so.
    await page.waitForSelector('#notice:not([hidden])', { timeout: 10000 });
    assert.match(await page.textContent('#notice .text'), /new version/);
    // Its buttons are touch targets.
    for (const b of await page.$$('#notice button')) {
      const box = await b.boundingBox();
      assert.ok(box.height >= 44 && box.width >= 44, `a notice button of ${box.width} x ${box.height} CSS px`);
    }
    // Once the new worker has finished activating, only its cache is left.
    for (const end = Date.now() + 10000; Date.now() < end && (await shellCaches(page)).length > 1;) await sleep(100);
    assert.deepEqual(await shellCaches(page), ['lorvane-shell-next']);

    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    assert.equal(await page.evaluate(() => window.lorvaneBuildForTest), 2, 'the new build runs');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
    await rm(dir, { recursive: true, force: true });
  }
});
