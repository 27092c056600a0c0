// Shared cases on a phone: a link opens the app showing its case, the Cases sheet shares the case
// back by real touches (clipboard and address bar), a hostile link changes nothing and injects
// nothing, and a link pasted into the open tab is opened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE, until,
  elementOnScreen, waitForState, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const SHEET = 'Canvas/Cases Panel/Sheet/';

// Each tap waits for the page to take it.
const tapAndWait = (touch, at) => tap(touch, at, { holdMs: 80, settleMs: 80 });

test('a shared link opens its case on a phone, and the sheet shares the case back', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const fragment = '#v=1&l=4&t=-15';
    await openApp(page, server.url, fragment);
    const opened = await waitForState(page, (s) => s.cases?.preset === 'left-trochlear', 'the shared case');
    assert.equal(opened.headTilt, -15);
    assert.equal(opened.model, 'clinical');
    assert.equal(opened.eyes.left.strengths.SuperiorOblique, 0);
    assert.equal(opened.toast?.text, 'Shared case opened');

    const touch = await touchScreen(page);
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Cases Button'));
    await waitForState(page, (s) => s.cases.open, 'the Cases sheet');
    await tapAndWait(touch, await elementOnScreen(page, SHEET + 'Share Button'));
    await waitForState(page, (s) => s.toast?.text === 'Link copied', 'the copy notice');
    await touch.detach();
    const link = server.url + fragment;
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    assert.equal(page.url(), link, 'the address bar holds the link');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a hostile link changes nothing, and a link pasted into the open tab is opened', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  try {
    await openApp(page, server.url, '#v=1&r=6"><img src=x onerror=alert(1)>&t=99999999999999999999');
    const refused = await waitForState(page, (s) => s.toast?.text === 'This link could not be opened', 'the notice');
    assert.equal(refused.model, 'seed', 'the app opens as it is');
    assert.equal(refused.eyes.right.strengths.LateralRectus, 1);
    assert.equal(await page.evaluate(() => document.querySelectorAll('img').length), 0);

    await page.evaluate(() => { window.location.hash = '#v=1&r=6&w=p'; });
    const s = await waitForState(page, (st) => st.cases.preset === 'right-abducens' && st.mode === 'Pupils',
      'the pasted case in the pupil view');
    assert.equal(s.eyes.right.strengths.LateralRectus, 0);
    await sleep(200);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
