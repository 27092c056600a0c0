// The patient's view on a phone, by real touches: the Examine chooser opens it, a tap on its field
// sends the gaze there, and with a right CN VI palsy in the clinical model the picture shows the
// two images apart, the right eye's red one to the right of the white one (uncrossed diplopia).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE, until,
  elementOnScreen, screenToCss, capture, tap,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const PANEL = 'Canvas/Patient View/Card';
const PALSY = 'Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/CNVI';

// Each tap waits for the page to take it.
const tapAndWait = (touch, at) => tap(touch, at, { holdMs: 80, settleMs: 120 });

test('the patient\'s view opens by touch and shows the uncrossed images of a CN VI palsy', async () => {
  const { context, page, errors } = await newPage(browser, PHONE);
  try {
    await openApp(page, server.url);
    await sleep(300);
    await must(page, { op: 'model', name: 'clinical' });
    await must(page, { op: 'set', path: PALSY, value: true });
    const touch = await touchScreen(page);
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Lerp Targets/Top Elements/Examine Button'));
    await until(async () => (await must(page, { op: 'get', path: 'Canvas/Examine Chooser' }))
      .object.components.fadingGroup.alpha > 0.99, 'the Examine chooser');
    await tapAndWait(touch, await elementOnScreen(page, 'Canvas/Examine Chooser/Card/Entries/What the patient sees Button'));
    await until(async () => {
      const g = (await must(page, { op: 'get', path: 'Canvas/Patient View' })).object.components.fadingGroup;
      return g.alpha > 0.99 && g.interactable;
    }, 'the patient\'s view faded in');
    assert.equal((await must(page, { op: 'state' })).patientView.shown, true);

    // Towards the weak lateral rectus' field (the right of the field is the patient's right), not so
    // far that the false image leaves the field.
    const field = (await must(page, { op: 'get', path: `${PANEL}/Field` })).object.components.rect.screenRect;
    const at = await screenToCss(page, [field[0] + 0.62 * (field[2] - field[0]), (field[1] + field[3]) / 2]);
    await tapAndWait(touch, at);
    const d = await until(async () => {
      const r = await must(page, { op: 'diplopia' });
      return r.gaze[0] > 5 && !r.single ? r : null;
    }, 'the gaze on the right with two images');
    assert.equal(d.horizontal, 'uncrossed');
    assert.equal(d.falseImage, 'right');
    await touch.detach();

    // The red image is drawn to the right of the white one, at the places the op gives.
    await sleep(200);
    const shot = await capture(page);

    const red = await elementOnScreen(page, `${PANEL}/Field/Right Image/Spot`);
    const white = await elementOnScreen(page, `${PANEL}/Field/Left Image/Spot`);
    assert.ok(red.x > white.x + 5, `red at ${red.x}, white at ${white.x}`);
    const [r, g, b] = shot.patch(red.x, red.y, 2);
    assert.ok(r > 150 && g < 120 && b < 120, `the right eye's image is red: ${[r, g, b]}`);
    const w = shot.patch(white.x, white.y, 2);
    assert.ok(w.every((c) => c > 200), `the left eye's image is white: ${w}`);
    const background = shot.patch(red.x, red.y + 25, 2);
    assert.ok(background.every((c) => c < 60), `the field is dark around them: ${background}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
