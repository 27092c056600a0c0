// The feedback form end to end in the page: a real tap on the comment field brings up a real
// HTML field (the phone's keyboard), typing reaches the app's field, and sending goes through the
// browser's fetch to the feedback server, whose answer decides what the app keeps.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServerAndBrowser, stopServerAndBrowser, newPage, openApp, must, sleep, touchScreen, PHONE,
} from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

const PANEL = 'Canvas/Feedback Panel';
const FIELD = `${PANEL}/Valid/Comment Field`;

async function panel(page) {
  return (await must(page, { op: 'get', path: PANEL })).object.components.FeedbackPanel;
}

async function until(probe, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Where an interface element is, in CSS pixels from the page's upper left corner.
async function centreOf(page, path) {
  const { object } = await must(page, { op: 'get', path });
  const [x0, y0, x1, y1] = object.components.rect.screenRect;
  const { height, scale } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { height: c.height, scale: c.width / c.getBoundingClientRect().width };
  });
  return { x: (x0 + x1) / 2 / scale, y: (height - (y0 + y1) / 2) / scale };
}

const answers = [
  { name: 'the server accepts', reply: (route) => route.fulfill({ status: 200, body: 'sent', headers: { 'Access-Control-Allow-Origin': '*' } }), stored: true },
  { name: 'the server fails', reply: (route) => route.fulfill({ status: 500, body: 'down', headers: { 'Access-Control-Allow-Origin': '*' } }), stored: false, logged: /HTTP error 500/ },
  { name: 'the network fails', reply: (route) => route.abort('internetdisconnected'), stored: false, logged: /Network error/ },
  // A feedback reply is a few bytes: a longer answer is not read, whatever its status.
  { name: 'the server answers with too much', reply: (route) => route.fulfill({ status: 200, body: 'x'.repeat(200000), headers: { 'Access-Control-Allow-Origin': '*' } }), stored: false, logged: /larger than 65536 bytes/ },
];

for (const answer of answers) {
  test(`feedback typed into the page is posted with fetch; ${answer.name}`, async () => {
    const { context, page, errors } = await newPage(browser, PHONE);
    try {
      const posts = [];
      await context.route('https://feedback.lorvane.app/**', (route) => {
        posts.push({ method: route.request().method(), url: route.request().url(), body: route.request().postData(),
          type: route.request().headers()['content-type'] });
        return answer.reply(route);
      });
      await openApp(page, server.url);
      await must(page, { op: 'call', target: 'FeedbackPanel', method: 'OpenFeedbackScreen' });
      await until(async () => (await panel(page)).form, 'the feedback form');
      await sleep(600); // the panel fades in

      // A real tap on the comment field.
      const at = await centreOf(page, FIELD);
      const touch = await touchScreen(page);
      await touch.start([{ ...at, id: 1 }]);
      await sleep(60);
      await touch.end();
      await touch.detach();
      await page.waitForSelector('.lv-text-overlay', { state: 'visible' });
      assert.ok(await page.evaluate(() => document.activeElement?.classList.contains('lv-text-overlay')),
        'the HTML field has the focus');
      await page.keyboard.type('Sharp & clear');
      await until(async () => (await must(page, { op: 'get', path: FIELD })).object.components.textInput.text === 'Sharp & clear',
        "the typing in the app's field");

      await must(page, { op: 'call', target: 'FeedbackPanel', method: 'SetRating', args: [5] });
      await must(page, { op: 'log', clear: true });
      await must(page, { op: 'call', target: 'FeedbackPanel', method: 'SendFeedback' });
      await until(() => posts.length > 0, 'the POST');
      const post = posts[0];
      assert.equal(post.method, 'POST');
      assert.equal(post.url, 'https://feedback.lorvane.app/api/games/send_feedback');
      assert.match(post.type, /application\/x-www-form-urlencoded/);
      const form = new URLSearchParams(post.body);
      assert.equal(form.get('body'), 'Sharp & clear\n\nRating: 5/5');
      await until(async () => !(await panel(page)).sending, 'the answer to reach the app');

      const today = await page.evaluate(() => {
        const d = new Date();
        const two = (n) => String(n).padStart(2, '0');
        return `${two(d.getMonth() + 1)}/${two(d.getDate())}/${d.getFullYear()}`;
      });
      const stored = (await must(page, { op: 'kv', key: 'Last Feedback' })).value;
      if (answer.stored) {
        assert.equal(stored, today);
      } else {
        assert.notEqual(stored, today);
        const { lines } = await must(page, { op: 'log' });
        assert.ok(lines.some((l) => l.level === 'error' && answer.logged.test(l.text)), JSON.stringify(lines));
      }
      // The panel closed: no HTML field is left over the canvas.
      await page.waitForSelector('.lv-text-overlay', { state: 'hidden' });
      // The app's own error lines go to the console as errors; nothing else may.
      const unexpected = errors.filter((e) => !(answer.logged && answer.logged.test(e)) &&
        !/Failed to load resource|net::ERR_/.test(e));
      assert.deepEqual(unexpected, []);
    } finally {
      await context.close();
    }
  });
}

test('the desktop mouse hovers: the stars preview the rating under it before any click', async () => {
  const { context, page, errors } = await newPage(browser, { viewport: { width: 1024, height: 640 }, deviceScaleFactor: 1 });
  try {
    await openApp(page, server.url);
    await must(page, { op: 'call', target: 'FeedbackPanel', method: 'OpenFeedbackScreen' });
    await until(async () => (await panel(page)).form, 'the feedback form');
    await sleep(600);
    const colour = async (i) => (await must(page, { op: 'get', path: `${PANEL}/Valid/Stars/Star ${i}` })).object.components.image.color;
    const normal = await colour(4);
    const at = await centreOf(page, `${PANEL}/Valid/Stars/Star 4`);
    await page.mouse.move(at.x - 200, at.y);
    await page.mouse.move(at.x, at.y, { steps: 5 });
    await until(async () => JSON.stringify(await colour(4)) !== JSON.stringify(normal), 'star 4 lit under the mouse');
    assert.notDeepEqual(await colour(1), normal, 'the stars before it light too');
    assert.deepEqual(await colour(5), normal, 'the star after it stays');
    assert.equal((await panel(page)).rating ?? 0, 0, 'hovering rates nothing');
    // Moving away ends the preview.
    await page.mouse.move(at.x, at.y + 200, { steps: 5 });
    await until(async () => JSON.stringify(await colour(4)) === JSON.stringify(normal), 'the preview gone');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
