// The regular view as drawn in the page matches the committed reference picture within a
// tolerance: a change of the anatomy, the lighting or the interface shows up here.
// LV_UPDATE_REFERENCE=1 writes a new reference instead of comparing (look at it before committing).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, REPO } from './lib/app.mjs';
import { decodePng } from './lib/png.mjs';

const TABLET_1X = { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 1 };
const REFERENCE = path.join(REPO, 'tests/e2e/reference/regular-1180x820.png');

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

// Mean colour of each block of `size` pixels, so that single-pixel rasterisation differences
// between software renderers do not count.
function blocks(png, size) {
  const bw = Math.floor(png.width / size), bh = Math.floor(png.height / size);
  const out = new Float64Array(bw * bh * 3);
  for (let by = 0; by < bh; ++by)
    for (let bx = 0; bx < bw; ++bx) {
      const sum = [0, 0, 0];
      for (let y = by * size; y < (by + 1) * size; ++y)
        for (let x = bx * size; x < (bx + 1) * size; ++x) {
          const o = (y * png.width + x) * 4;
          sum[0] += png.data[o]; sum[1] += png.data[o + 1]; sum[2] += png.data[o + 2];
        }
      for (let c = 0; c < 3; ++c) out[(by * bw + bx) * 3 + c] = sum[c] / (size * size);
    }
  return { bw, bh, data: out };
}

test('the regular view matches its reference picture', async () => {
  const { context, page, errors } = await newPage(browser, TABLET_1X);
  try {
    // Stepped frames: the same moment of breathing every run, and no blink yet.
    await openApp(page, server.url, '?manual');
    await must(page, { op: 'step', frames: 15 });
    const shotBytes = await page.screenshot({ type: 'png' });
    if (process.env.LV_UPDATE_REFERENCE === '1' || !existsSync(REFERENCE)) {
      assert.ok(process.env.LV_UPDATE_REFERENCE === '1', `no reference at ${REFERENCE}: run with LV_UPDATE_REFERENCE=1`);
      writeFileSync(REFERENCE, shotBytes);
      return;
    }
    const shot = decodePng(shotBytes);
    const ref = decodePng(readFileSync(REFERENCE));
    assert.equal(shot.width, ref.width);
    assert.equal(shot.height, ref.height);
    const a = blocks(shot, 4), b = blocks(ref, 4);
    let sum = 0, far = 0;
    const n = a.bw * a.bh;
    for (let i = 0; i < n; ++i) {
      const d = Math.hypot(a.data[i * 3] - b.data[i * 3], a.data[i * 3 + 1] - b.data[i * 3 + 1],
                           a.data[i * 3 + 2] - b.data[i * 3 + 2]);
      sum += d;
      if (d > 48) ++far;
    }
    const mean = sum / n;
    if (mean > 4 || far / n > 0.01) writeFileSync(path.join(REPO, 'build/regular-1180x820.actual.png'), shotBytes);
    assert.ok(mean <= 4, `mean block difference ${mean.toFixed(2)} (at most 4); picture in build/`);
    assert.ok(far / n <= 0.01, `${(100 * far / n).toFixed(2)} % of blocks differ a lot (at most 1 %); picture in build/`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
