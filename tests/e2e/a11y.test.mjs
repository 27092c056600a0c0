// The page as a screen reader and a keyboard meet it: the accessibility tree that Chromium builds
// from the interface's mirror (DevTools' Accessibility domain), activation the way assistive
// technology does it (a click on the element), keyboard-only operation (Tab, Space, arrows,
// Escape) and toasts spoken through the polite live region.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, DESKTOP, until,
} from './lib/app.mjs';

// The accessibility tree is costly to read: poll it (and the rest) at most ten times a second.
const waitFor = (probe, what) => until(probe, what, 10000, 100);

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const PANEL = 'Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content';
const CNVI = `${PANEL}/Palsies/Palsy Toggles/CNVI`;
const MEDIAL = `${PANEL}/Muscles/MedialRectus/Contraction Slider`;

const prop = (n, name) => n.properties?.find((p) => p.name === name)?.value?.value;

// The tree's nodes that matter to a user: role, name, value and states, with their ancestors'.
async function axTree(cdp) {
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  return nodes.filter((n) => !n.ignored).map((n) => {
    const ancestors = [];
    for (let p = byId.get(n.parentId); p; p = byId.get(p.parentId))
      if (!p.ignored && p.name?.value) ancestors.push(`${p.role?.value}:${p.name.value}`);
    return {
      role: n.role?.value, name: n.name?.value ?? '', value: n.value?.value,
      checked: prop(n, 'checked'), disabled: prop(n, 'disabled') ?? false,
      min: prop(n, 'valuemin'), max: prop(n, 'valuemax'),
      description: n.description?.value, ancestors,
    };
  });
}
const find = (tree, role, name) => tree.find((n) => n.role === role && n.name === name);

async function treeWith(cdp, role, name, probe = () => true) {
  return waitFor(async () => {
    const tree = await axTree(cdp);
    const n = find(tree, role, name);
    return n && probe(n) ? tree : null;
  }, `${role} "${name}" in the accessibility tree`);
}

async function setUp() {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  await openApp(page, server.url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Accessibility.enable');
  return { context, page, errors, cdp };
}

// Tabs until the element named `name` has the page's focus.
async function tabTo(page, name) {
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement?.getAttribute('aria-label')) === name) return;
  }
  throw new Error(`Tab never reaches "${name}"`);
}

test('the accessibility tree names every control of the regular view, a panel and the feedback form', async () => {
  const { context, page, errors, cdp } = await setUp();
  try {
    let tree = await treeWith(cdp, 'button', 'Muscles');
    for (const name of ['Feedback', 'About Lorvane', 'Right eye', 'Left eye', 'Pupils', 'Blink', 'Reset'])
      assert.ok(find(tree, 'button', name), `button "${name}"`);
    const controls = (t) => t.filter((n) => ['button', 'checkbox', 'slider', 'textbox'].includes(n.role));
    for (const n of controls(tree)) assert.notEqual(n.name, '', `an unnamed ${n.role}`);

    // Activated as a screen reader does: a click on the element.
    await page.evaluate(() => document.querySelector('#lv-a11y [aria-label="Right eye"]').click());
    tree = await treeWith(cdp, 'slider', 'Medial rectus contraction');
    const slider = find(tree, 'slider', 'Medial rectus contraction');
    assert.equal(slider.min, -1);
    assert.equal(slider.max, 1);
    assert.ok(slider.ancestors.includes('region:Right eye settings'), JSON.stringify(slider));
    const palsy = find(tree, 'checkbox', 'CN VI: abducens palsy');
    assert.ok(palsy, 'the palsy toggles, scrolled out of the panel, are still in the tree');
    assert.equal(palsy.checked, 'false');
    for (const n of controls(tree)) assert.notEqual(n.name, '', `an unnamed ${n.role}`);

    // A panel still sliding in ignores its close control, as it does under a finger: Escape
    // waits for the back arrow, which is offered once the slide has ended.
    await treeWith(cdp, 'button', "Close the right eye's settings", (n) => !n.disabled);
    await page.keyboard.press('Escape');
    await waitFor(async () => !find(await axTree(cdp), 'region', 'Right eye settings'), 'the panel to close');
    // The regular view takes the next tap once the panel has slid away.
    await waitFor(async () => !(await must(page, { op: 'state' })).animating, 'the panel to slide away');
    await sleep(300);

    await page.evaluate(() => document.querySelector('#lv-a11y [aria-label="Feedback"]').click());
    tree = await treeWith(cdp, 'textbox', 'Tell us what you like, or what we could do better');
    const field = find(tree, 'textbox', 'Tell us what you like, or what we could do better');
    assert.ok(field.ancestors.includes('form:Your feedback'), JSON.stringify(field));
    for (const name of ['1 star', '5 stars', 'Close', 'Write us an e-mail instead'])
      assert.ok(find(tree, 'button', name), `button "${name}" in the form`);
    assert.ok(!find(tree, 'button', 'Muscles'), 'what lies behind the form is not offered');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('keyboard only: Tab to a palsy toggle, Space switches it, arrows move a slider, Escape closes the panel', async () => {
  const { context, page, errors, cdp } = await setUp();
  try {
    await treeWith(cdp, 'button', 'Right eye');
    await tabTo(page, 'Right eye');
    await page.keyboard.press('Enter');
    await treeWith(cdp, 'checkbox', 'CN VI: abducens palsy');

    await tabTo(page, 'Medial rectus contraction');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await waitFor(async () => {
      const v = (await must(page, { op: 'get', path: MEDIAL })).object.components.slider.value;
      return Math.abs(v - 0.2) < 1e-3;
    }, 'the slider to reach 0.2');

    await tabTo(page, 'CN VI: abducens palsy');
    await page.keyboard.press('Space');
    await waitFor(async () => (await must(page, { op: 'get', path: CNVI })).object.components.toggle.isOn,
      'the palsy to switch on');
    const tree = await treeWith(cdp, 'checkbox', 'CN VI: abducens palsy', (n) => n.checked === 'true');
    const locked = find(tree, 'slider', 'Lateral rectus strength');
    assert.equal(locked.disabled, true, JSON.stringify(locked));
    assert.equal(locked.description, 'Set by the nerve palsy that is switched on');

    // Escape means the panel's back arrow, which is offered once the slide has ended (a frame
    // after the panel reaches its place; on a busy machine that frame can come late).
    await treeWith(cdp, 'button', "Close the right eye's settings", (n) => !n.disabled);
    await page.keyboard.press('Escape');
    await waitFor(async () => !find(await axTree(cdp), 'region', 'Right eye settings'), 'the panel to close');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a toast is spoken through the polite live region', async () => {
  const { context, page, errors, cdp } = await setUp();
  try {
    await treeWith(cdp, 'button', 'Blink');
    await page.evaluate(() => document.querySelector('#lv-a11y [aria-label="Blink"]').click());
    const spoken = await waitFor(() => page.evaluate(() => {
      const live = document.getElementById('lv-live');
      return live.getAttribute('aria-live') === 'polite' && live.textContent;
    }), 'the live region to speak');
    assert.match(spoken, /Blinking (disabled|enabled)/);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page speaks the browser\'s language, and the stored choice wins over it', async () => {
  const { context, page, errors } = await newPage(browser, { ...DESKTOP, locale: 'de-DE' });
  try {
    await openApp(page, server.url);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Accessibility.enable');
    const tree = await treeWith(cdp, 'button', 'Muskeln');
    assert.ok(find(tree, 'button', 'Rechtes Auge'));
    // The choice made on the About panel is kept in the store and comes back with the page.
    await page.evaluate(() => document.querySelector('#lv-a11y [aria-label="Über Lorvane"]').click());
    await treeWith(cdp, 'button', 'Sprache: Deutsch');
    await page.evaluate(() => document.querySelector('#lv-a11y [aria-label="Sprache: Deutsch"]').click());
    await treeWith(cdp, 'button', 'Idioma: Español');
    await page.reload();
    await page.waitForFunction(() => window.lorvane && window.lorvane.ready, null, { timeout: 20000 });
    await treeWith(cdp, 'button', 'Músculos');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
