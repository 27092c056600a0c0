#!/usr/bin/env node
// Measures the web build in headless Chromium (software WebGL) and prints a small table:
//   - every file the page downloads on a first visit, raw and as sent by scripts/serve.py (its
//     precompressed brotli or gzip body: what a static host sends), against the budget of 300 KB
//     sent in all;
//   - the time from navigation to the first pixels: the end of the first animation frame after
//     which the canvas, read back, shows the scene (its centre differs from the background at its
//     left edge), and when that frame's commands were issued (the page's firstFrameMs); median
//     of several cold loads, and a warm load started from the service worker;
//   - the app's CPU time per frame in the page (performance.now() around the frame function),
//     while idle and while a finger drags, with the frame rate reached.
//
//   node scripts/measure-web.mjs [--runs 5] [--seconds 5] [--json]
//
// With --fps it measures only the frame rate the whole scene reaches, idle: the page at
// 1180 x 820 (device pixel ratio 1) and on a phone (390 x 844 at 3), --runs times each (default
// 3), each run 1 s to settle and then --seconds of frames, and prints the page's stats() and the
// machine's load average. Software WebGL uses several CPU threads: measure on a quiet machine.
//
// With --reference DIR (a folder of the three.js reference page's measurement, with its
// measure.mjs), it runs that side-by-side measurement of this build and the reference instead,
// passing --rounds N and --out FILE on: ratios from one run of it are what compare the two pages.
//
// Exits with status 1 when the download is over budget. Needs the web build
// (cmake --preset web-release && cmake --build --preset web-release) and npm ci.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import os from 'node:os';
import http from 'node:http';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { startServer, launchBrowser, newPage, openApp, sleep, touchScreen, PHONE } from '../tests/e2e/lib/app.mjs';

const BUDGET_GZIP = 300 * 1024;

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? Number(process.argv[i + 1]) : fallback;
}
const runs = option('--runs', 5);
const seconds = option('--seconds', 5);
const asJson = process.argv.includes('--json');

function textOption(name) {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? process.argv[i + 1] : null;
}

const reference = textOption('--reference');
if (reference) {
  const script = path.resolve(reference, 'measure.mjs');
  if (!existsSync(script)) {
    console.error(`${script} not found: --reference takes the reference's folder (with measure.mjs, built with its build.sh)`);
    process.exit(2);
  }
  const site = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web-release', 'site');
  const args = [script, '--lorvane', site];
  for (const name of ['--rounds', '--out', '--profiles', '--drag']) if (textOption(name)) args.push(name, textOption(name));
  console.log(`load average before: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')} on ${os.cpus().length} CPUs`);
  const run = spawnSync(process.execPath, args, { cwd: path.resolve(reference), stdio: 'inherit' });
  console.log(`load average after: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  process.exit(run.status === null ? 1 : run.status);
}

// Before the page's scripts: after every animation-frame callback until the scene shows, the
// canvas' centre pixel and a background pixel near its left edge are read back (readPixels waits
// for the GPU); the end of the first callback after which they differ is window.__firstPixelsMs.
function watchFirstPixels() {
  let gl = null;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const context = getContext.call(this, kind, ...rest);
    if (context && /webgl/.test(kind) && !gl) gl = context;
    return context;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.__firstPixelsMs = null;
  window.requestAnimationFrame = function (callback) {
    return raf(function (now) {
      callback(now);
      if (window.__firstPixelsMs !== null || !gl) return;
      const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, y = Math.floor(h / 2);
      const centre = new Uint8Array(4), edge = new Uint8Array(4);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.readPixels(Math.floor(w / 2), y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, centre);
      gl.readPixels(Math.floor(w / 32), y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, edge);
      let d = 0;
      for (let i = 0; i < 4; ++i) d += Math.abs(centre[i] - edge[i]);
      if (d > 30) window.__firstPixelsMs = performance.now();
    });
  };
}

const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function downloads(browser, url) {
  const { context, page } = await newPage(browser, PHONE);
  // Every response of the page and of its service worker (which stores the shell on the first
  // visit) that carried a body from the server, so a file fetched twice counts twice. The first
  // request of a path always counts (the browser had nothing of it); a later one only when a body
  // came with it (a revalidation answered "304 Not Modified" reports none).
  const counts = new Map();
  const encodings = new Map();
  const pending = [];
  context.on('requestfinished', (request) => {
    const u = new URL(request.url());
    if (u.origin !== new URL(url).origin) return;
    pending.push((async () => {
      const response = await request.response();
      if (!response || response.status() !== 200 || response.fromServiceWorker()) return;
      const sizes = await request.sizes().catch(() => ({ responseBodySize: 1 }));
      const seen = counts.get(u.pathname) || 0;
      if (seen === 0 || sizes.responseBodySize > 0) counts.set(u.pathname, seen + 1);
      const headers = await response.allHeaders().catch(() => ({}));
      if (headers['content-encoding']) encodings.set(u.pathname, headers['content-encoding']);
    })());
  });
  await openApp(page, url);
  await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
  await sleep(500);
  await Promise.all(pending);
  await context.close();
  // The bytes of each file as served: its body in the encoding the browser got, and decoded.
  const files = [];
  for (const [file, count] of counts) {
    const coding = encodings.get(file) || 'identity';
    const response = await new Promise((resolve, reject) => {
      http.get(new URL(file, url), { headers: { 'Accept-Encoding': coding } }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ ok: res.statusCode === 200, encoding: res.headers['content-encoding'], body: Buffer.concat(chunks) }));
      }).on('error', reject);
    });
    if (!response.ok) continue;
    const raw = response.encoding === 'br' ? brotliDecompressSync(response.body)
      : response.encoding === 'gzip' ? gunzipSync(response.body) : response.body;
    files.push({ path: file, count, encoding: response.encoding || 'identity', raw: raw.length * count, sent: response.body.length * count });
  }
  return files.sort((a, b) => b.sent - a.sent);
}

async function firstFrame(browser, url) {
  const cold = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await newPage(browser, PHONE);
    await page.addInitScript(watchFirstPixels);
    await openApp(page, url);
    await page.waitForFunction(() => window.__firstPixelsMs !== null, null, { timeout: 20000 });
    cold.push(await page.evaluate(() => ({ pixels: window.__firstPixelsMs, issued: window.lorvane.firstFrameMs })));
    await context.close();
  }
  // A second visit in the same profile: the service worker answers.
  const { context, page } = await newPage(browser, PHONE);
  await page.addInitScript(watchFirstPixels);
  await openApp(page, url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller);
  const warm = [];
  for (let i = 0; i < runs; ++i) {
    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    await page.waitForFunction(() => window.__firstPixelsMs !== null, null, { timeout: 20000 });
    warm.push(await page.evaluate(() => window.__firstPixelsMs));
  }
  await context.close();
  return {
    cold: median(cold.map((c) => c.pixels)),
    coldIssued: median(cold.map((c) => c.issued)),
    warm: median(warm),
  };
}

async function frameCost(browser, url) {
  const { context, page } = await newPage(browser, PHONE);
  await openApp(page, url);
  await sleep(1000);
  const sample = async (during) => {
    await page.evaluate(() => window.lorvane.resetStats());
    await during();
    return page.evaluate(() => window.lorvane.stats());
  };
  const idle = await sample(() => sleep(seconds * 1000));
  const touch = await touchScreen(page);
  const { width, height } = PHONE.viewport;
  const dragging = await sample(async () => {
    const end = Date.now() + seconds * 1000;
    let flip = false;
    while (Date.now() < end) {
      const y = height * (flip ? 0.25 : 0.4);
      await touch.glide([{ id: 1, from: { x: width * 0.1, y }, to: { x: width * 0.9, y } }], 20, 30);
      await touch.end();
      flip = !flip;
    }
  });
  await touch.detach();
  await context.close();
  return { idle, dragging };
}

async function frameRate(browser, url, contextOptions) {
  const { context, page } = await newPage(browser, contextOptions);
  await openApp(page, url);
  await sleep(1000);
  await page.evaluate(() => window.lorvane.resetStats());
  await sleep(seconds * 1000);
  const stats = await page.evaluate(() => window.lorvane.stats());
  await context.close();
  return stats;
}

const server = await startServer();
const browser = await launchBrowser();
let overBudget = false;
try {
  if (process.argv.includes('--fps')) {
    const fpsRuns = option('--runs', 3);
    const sizes = [['1180x820@1', { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 1 }], ['phone 390x844@3', PHONE]];
    const all = {};
    for (const [name, options] of sizes) {
      all[name] = [];
      for (let i = 0; i < fpsRuns; ++i) {
        const load = os.loadavg()[0];
        const s = await frameRate(browser, server.url, options);
        all[name].push({ ...s, load });
        if (!asJson)
          console.log(`${name}: ${s.fps.toFixed(1)} frames/s over ${s.frames} frames (${s.width}x${s.height} canvas), ` +
            `frame CPU ${s.meanMs.toFixed(2)} ms, load average ${load.toFixed(1)} on ${os.cpus().length} CPUs`);
      }
    }
    if (asJson) console.log(JSON.stringify(all, null, 2));
    process.exit(0);
  }
  const files = await downloads(browser, server.url);
  const total = files.reduce((t, f) => ({ raw: t.raw + f.raw, sent: t.sent + f.sent }), { raw: 0, sent: 0 });
  overBudget = total.sent > BUDGET_GZIP;
  const ttff = await firstFrame(browser, server.url);
  const cost = await frameCost(browser, server.url);
  const result = { files, total, budgetSent: BUDGET_GZIP, firstPixelsMs: ttff, frame: cost, load: os.loadavg() };
  if (asJson) {
    console.log(JSON.stringify(result, null, 2));
  } else {
    const rows = [['file', 'raw', 'sent', 'as']];
    for (const f of files) rows.push([f.count > 1 ? `${f.path} (×${f.count})` : f.path, kb(f.raw), kb(f.sent), f.encoding]);
    rows.push(['total', kb(total.raw), kb(total.sent), '']);
    const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)));
    for (const r of rows) console.log(r.map((cell, c) => (c ? cell.padStart(widths[c]) : cell.padEnd(widths[c]))).join('  '));
    console.log(`budget: ${kb(BUDGET_GZIP)} sent: ${overBudget ? 'OVER' : 'within'}`);
    console.log('');
    console.log(`first pixels (read back): ${ttff.cold.toFixed(0)} ms after navigation (cold, median of ${runs}; ` +
      `its commands issued at ${ttff.coldIssued.toFixed(0)} ms), ${ttff.warm.toFixed(0)} ms (from the service worker)`);
    for (const [name, s] of Object.entries(cost))
      console.log(`frame CPU time, ${name}: mean ${s.meanMs.toFixed(2)} ms, max ${s.maxMs.toFixed(2)} ms, ` +
        `${s.fps.toFixed(1)} frames/s over ${s.frames} frames (${s.width}x${s.height} canvas)`);
    console.log(`(headless Chromium with SwiftShader on this machine, load average ${os.loadavg()[0].toFixed(1)} ` +
      `on ${os.cpus().length} CPUs; a phone differs)`);
  }
} finally {
  await browser.close();
  await server.stop();
}
process.exit(overBudget ? 1 : 0);
