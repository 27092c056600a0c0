// Browser-test helpers: a static server for the web build, the system Chromium, the page's
// automation interface, real touches through the DevTools protocol, and reading what is drawn.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const SITE = process.env.LV_SITE_DIR || path.join(REPO, 'build/web-release/site');

export const CHROMIUM_ARGS = [
  '--enable-unsafe-swiftshader',
  '--use-angle=swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('No Chromium: install Debian\'s chromium or set CHROMIUM to its path');
  }
}

// scripts/serve.py on a free loopback port, serving `dir` (the web build by default). stop() ends
// it (the page then has no server).
export async function startServer(dir = SITE) {
  if (!existsSync(path.join(dir, 'index.html')))
    throw new Error(`${dir} holds no web build: cmake --preset web-release && cmake --build --preset web-release`);
  const child = spawn('python3', [path.join(REPO, 'scripts/serve.py'), '--port', '0', '--quiet', '--dir', dir],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`serve.py ended (${code}): ${stderr}`)));
  });
  return {
    url,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    }),
  };
}

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
}

// One server and one browser for the tests of a file: started in `before`, stopped in `after`.
export async function startServerAndBrowser() {
  const server = await startServer();
  try {
    return { server, browser: await launchBrowser() };
  } catch (e) {
    await server.stop();
    throw e;
  }
}
export async function stopServerAndBrowser({ server, browser }) {
  await browser?.close();
  await server?.stop();
}

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const DESKTOP = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };

// A new context and page; `errors` collects console errors and uncaught exceptions.
export async function newPage(browser, contextOptions = DESKTOP) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  return { context, page, errors };
}

// Loads the page and waits for its first frame (in ?manual mode: for the scene to be built).
export async function openApp(page, url, query = '') {
  await page.goto(url + query);
  await page.waitForFunction(() => window.lorvane && window.lorvane.ready, null, { timeout: 20000 });
  await page.evaluate(() => window.lorvane.ready);
  await page.waitForSelector('#loader', { state: 'hidden' });
}

export async function send(page, command) {
  const reply = await page.evaluate((c) => window.lorvane.send(c), command);
  return reply;
}

// A command that must succeed.
export async function must(page, command) {
  const reply = await send(page, command);
  if (!reply || reply.ok !== true) throw new Error(`${JSON.stringify(command)} failed: ${JSON.stringify(reply)}`);
  return reply;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` until it returns something truthy (returned), or fails naming `what`.
export async function until(probe, what, timeoutMs = 10000, everyMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

// Waits until `probe(state)` is true, polling the app's state.
export async function waitForState(page, probe, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let state;
  while (Date.now() < end) {
    state = await must(page, { op: 'state' });
    if (probe(state)) return state;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; state: ${JSON.stringify(state)}`);
}

// ---- Where things are on the screen -------------------------------------------------------------

// A point that the driver gives in screen pixels (lower left origin) in CSS pixels of the page,
// from its upper left corner.
export async function screenToCss(page, [x, y]) {
  const c = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pxHeight: canvas.height };
  });
  const scale = c.pxHeight / c.height;
  return { x: c.left + x / scale, y: c.top + (c.pxHeight - y) / scale };
}

// The centre of an interface element (its screen rectangle), in CSS pixels of the page.
export async function elementOnScreen(page, path) {
  const { object } = await must(page, { op: 'get', path });
  const [x0, y0, x1, y1] = object.components.rect.screenRect;
  return screenToCss(page, [(x0 + x1) / 2, (y0 + y1) / 2]);
}

// Where the main camera shows a scene object, in CSS pixels of the page.
export async function objectOnScreen(page, path) {
  const { object } = await must(page, { op: 'get', path });
  if (!object.screenPoint) throw new Error(`${path} has no screen point`);
  return screenToCss(page, object.screenPoint);
}

// Both eyes' centres in CSS pixels.
export async function eyesOnScreen(page) {
  const state = await must(page, { op: 'state' });
  if (!state.eyes) throw new Error('the state has no eyes');
  const out = {};
  for (const side of ['right', 'left']) out[side] = await objectOnScreen(page, state.eyes[side].path);
  return out;
}

// ---- What is drawn ------------------------------------------------------------------------------

// The page as drawn, in device pixels; at(cssX, cssY) reads one pixel [r, g, b].
export async function capture(page) {
  const png = decodePng(await page.screenshot({ type: 'png' }));
  const viewport = page.viewportSize();
  const scale = png.width / viewport.width;
  return {
    ...png,
    scale,
    at(x, y) {
      const px = Math.min(png.width - 1, Math.max(0, Math.round(x * scale)));
      const py = Math.min(png.height - 1, Math.max(0, Math.round(y * scale)));
      const o = (py * png.width + px) * 4;
      return [png.data[o], png.data[o + 1], png.data[o + 2]];
    },
    // Mean colour of a square of `half` CSS pixels around (x, y).
    patch(x, y, half) {
      const sum = [0, 0, 0];
      let n = 0;
      for (let dy = -half; dy <= half; dy += 1 / scale)
        for (let dx = -half; dx <= half; dx += 1 / scale) {
          const c = this.at(x + dx, y + dy);
          sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2];
          ++n;
        }
      return sum.map((s) => s / n);
    },
  };
}

export function colourDistance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Mean per-pixel colour difference of two captures over a square around (x, y).
export function regionDifference(a, b, x, y, half) {
  let sum = 0, n = 0;
  for (let dy = -half; dy <= half; dy += 1 / a.scale)
    for (let dx = -half; dx <= half; dx += 1 / a.scale) {
      sum += colourDistance(a.at(x + dx, y + dy), b.at(x + dx, y + dy));
      ++n;
    }
  return sum / n;
}

// ---- Real touches ---------------------------------------------------------------------------------

// Multi-touch through the DevTools protocol: the browser raises real touch events on the page.
export async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  const dispatch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
  });
  return {
    start: (points) => dispatch('touchStart', points),
    move: (points) => dispatch('touchMove', points),
    end: () => dispatch('touchEnd', []),
    // Moves every finger from its `from` to its `to` in `steps` moves, one frame or so apart.
    async glide(fingers, steps = 10, pauseMs = 40) {
      await dispatch('touchStart', fingers.map((f) => ({ ...f.from, id: f.id })));
      await sleep(pauseMs);
      for (let i = 1; i <= steps; ++i) {
        const t = i / steps;
        await dispatch('touchMove', fingers.map((f) => ({
          x: f.from.x + (f.to.x - f.from.x) * t, y: f.from.y + (f.to.y - f.from.y) * t, id: f.id,
        })));
        await sleep(pauseMs);
      }
    },
    detach: () => cdp.detach(),
  };
}

// A tap of one finger at `at` (CSS pixels): down, held for `holdMs`, up, then `settleMs` for the
// page to take it before whatever comes next.
export async function tap(touch, at, { holdMs = 60, settleMs = 0 } = {}) {
  await touch.start([{ ...at, id: 1 }]);
  await sleep(holdMs);
  await touch.end();
  if (settleMs) await sleep(settleMs);
}
