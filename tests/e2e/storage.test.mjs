// The key-value store lives in localStorage and survives a reload; where the browser refuses
// localStorage (private modes), the app keeps its values in memory and says so once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, DESKTOP } from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

test('values written through the store are in localStorage and read back after a reload', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    const value = 'rated 5 ★ on 12/29/2026';
    await must(page, { op: 'kv.set', key: 'lastFeedback', value });
    assert.equal(await page.evaluate(() => localStorage.getItem('lorvane:lastFeedback')), value);
    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    assert.equal((await must(page, { op: 'kv', key: 'lastFeedback' })).value, value);
    assert.equal((await must(page, { op: 'kv', key: 'never written' })).value, null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a browser that refuses localStorage gets a store in memory and one log line', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    // As Safari's private mode once did: every access throws.
    await page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
      });
    });
    await openApp(page, server.url);
    await must(page, { op: 'kv.set', key: 'k', value: 'v' });
    assert.equal((await must(page, { op: 'kv', key: 'k' })).value, 'v');
    const { lines } = await must(page, { op: 'log' });
    const notes = lines.filter((l) => /localStorage/.test(l.text));
    assert.equal(notes.length, 1, JSON.stringify(lines));
    assert.equal(notes[0].level, 'info');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
