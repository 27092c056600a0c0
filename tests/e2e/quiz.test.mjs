// A quiz round played with real touches on a phone: nothing the page draws or tells assistive
// technology names the case before the answer, the answer is marked and the record is in
// localStorage after a reload. And the presentation mode on a desktop, by mouse and keyboard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE, DESKTOP, until,
  elementOnScreen, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const QUESTION = 'Canvas/Quiz Sheet/Card/Scroll View/Viewport/Content/Question/';
const NERVES = { CNIII: 'CN III', CNIV: 'CN IV', CNVI: 'CN VI', several: 'Several nerves', none: 'No nerve palsy' };
const SIDES = { right: 'Right', left: 'Left', both: 'Both', neither: 'Neither' };

// Each tap waits for the page to take it.
const tapAndWait = (touch, at) => tap(touch, at, { holdMs: 80, settleMs: 120 });

// The answer, read behind the hidden sections from the palsy switches (the test's oracle).
async function hiddenAnswer(page) {
  const { eyes } = await must(page, { op: 'state' });
  const on = {};
  for (const side of ['right', 'left']) {
    on[side] = [];
    for (const n of ['CNIIIFullNoPup', 'CNIIIFullPup', 'CNIIIPartialNoPup', 'CNIIIPartialPup', 'CNIV', 'CNVI']) {
      const t = await must(page, { op: 'get', path: `${eyes[side].panel.cranialNerveParent}/${n}` });
      if (t.object.components.toggle.isOn) on[side].push(n);
    }
  }
  const families = new Set([...on.right, ...on.left].map((n) => (n.startsWith('CNIII') ? 'CNIII' : n)));
  const nerve = families.size === 0 ? 'none' : families.size > 1 ? 'several' : [...families][0];
  const side = on.right.length && on.left.length ? 'both' : on.right.length ? 'right' : on.left.length ? 'left' : 'neither';
  const pupil = [...on.right, ...on.left].some((n) => n.endsWith('Pup') && !n.endsWith('NoPup')) ? 'involved' : 'spared';
  return { nerve, side, pupil };
}

test('a quiz round by touch on a phone hides the case until answered, and keeps the record', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    const touch = await touchScreen(page);
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Cases Button'));
    await until(async () => (await must(page, { op: 'state' })).cases.open, 'the Cases panel');
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Cases Panel/Sheet/Quiz Button'));
    await until(async () => (await must(page, { op: 'quiz' })).active, 'a quiz round');
    // What assistive technology reads (once the mirror shows the round) names no palsy, strength
    // or deviation.
    const mirror = await until(async () => {
      const html = await page.evaluate(() => document.getElementById('lv-a11y').innerHTML);
      return html.includes('aria-label="Answer"') && !html.includes('Quiz me') && html;
    }, 'the mirror of the round');
    const { cases } = await must(page, { op: 'cases' });
    for (const word of ['CN ', 'palsy', 'Strength', 'Held at', ' PD', ...cases.map((c) => c.title)])
      assert.ok(!mirror.includes(word), `the mirror shows "${word}"`);
    assert.equal((await must(page, { op: 'state' })).cases.preset, null);

    const want = await hiddenAnswer(page);
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Quiz Strip/Answer Button'));
    await until(async () => (await must(page, { op: 'get', path: 'Canvas/Quiz Sheet' })).object.activeInHierarchy,
      'the question');
    for (const chip of [`Nerve/${NERVES[want.nerve]}`, `Side/${SIDES[want.side]}`, `Pupil/Pupil ${want.pupil}`]) {
      await tapAndWait(touch, await elementOnScreen(page, QUESTION + chip));
      await until(async () => (await must(page, { op: 'get', path: QUESTION + chip })).object.components.toggle.isOn,
        `${chip} chosen`);
    }
    assert.deepEqual((await must(page, { op: 'quiz' })).chosen, want);
    await tapAndWait(touch, await elementOnScreen(page, `${QUESTION}Check Button`));
    const q = await until(async () => { const r = await must(page, { op: 'quiz' }); return r.answered && r; }, 'marking');
    assert.equal(q.correct, 1);
    assert.match(await page.evaluate(() => localStorage.getItem('lorvane:Quiz Record')), /^1;1;1;[a-z-]+:1$/);
    await touch.detach();

    await page.reload();
    await page.evaluate(() => window.lorvane.ready);
    const after = await must(page, { op: 'quiz' });
    assert.equal(after.asked, 1);
    assert.equal(after.history[0].name, q.case);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('presentation mode on a desktop: the keys aim the gaze, C covers, Escape leaves and uncovers', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url);
    const present = await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Present Button');
    await page.mouse.click(present.x, present.y);
    await until(async () => {
      const gm = (await must(page, { op: 'get', path: 'Canvas' })).object.components.GameManager;
      return gm.presenting && !gm.changingView;
    }, 'the presentation');
    await page.keyboard.press('4'); // the viewer's left: the patient's right
    await until(async () => (await must(page, { op: 'state' })).eyes.right.gaze[0] > 0.35, 'the gaze to the patient\'s right');
    await page.keyboard.press('6');
    await until(async () => (await must(page, { op: 'state' })).eyes.right.gaze[0] < -0.35, 'the gaze to the patient\'s left');
    // C: the fixing eye covered and the other taking up fixation, then the alternate cover.
    const fixing = (await must(page, { op: 'state' })).fixing;
    const other = fixing === 'right' ? 'left' : 'right';
    await page.keyboard.press('c');
    await until(async () => {
      const s = await must(page, { op: 'state' });
      return s.cover === fixing && s.fixing === other && !s.refixing;
    }, `the ${fixing} eye covered`);
    await page.keyboard.press('c');
    await until(async () => {
      const s = await must(page, { op: 'state' });
      return s.cover === other && s.fixing === fixing && !s.refixing;
    }, `the cover moved to the ${other} eye`);
    await page.keyboard.press('Escape');
    await until(async () => {
      const gm = (await must(page, { op: 'get', path: 'Canvas' })).object.components.GameManager;
      return !gm.presenting && !gm.changingView && !gm.guiExpanded;
    }, 'the regular view again');
    assert.equal((await must(page, { op: 'state' })).cover, 'none', 'leaving uncovers');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
