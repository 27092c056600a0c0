// window.lorvane.send under hostile input: every command gets a reply, whatever its depth or
// length, and refused commands leave the module's memory as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServerAndBrowser, stopServerAndBrowser, newPage, openApp, DESKTOP } from './lib/app.mjs';

let server, browser;
before(async () => ({ server, browser } = await startServerAndBrowser()));
after(() => stopServerAndBrowser({ server, browser }));

test('deep values and over-long lines are answered with an error, as text and as objects', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url, '?manual');
    const replies = await page.evaluate(() => {
      const nested = (depth) => {
        let v = 0;
        for (let i = 0; i < depth; ++i) v = [v];
        return v;
      };
      const text = (depth) => '{"op":"get","path":' + '['.repeat(depth) + ']'.repeat(depth) + '}';
      const answer = (label, command) => {
        try {
          return { label, reply: window.lorvane.send(command) };
        } catch (e) {
          return { label, thrown: String(e) };
        }
      };
      return [
        answer('text 5000 deep', text(5000)),
        answer('text 100000 deep', text(100000)),
        answer('object 5000 deep', { op: 'get', path: nested(5000) }),
        answer('object 200000 deep', { op: 'get', path: nested(200000) }),
        answer('a line of 3 MB', '{"op":"get","path":"' + 'x'.repeat(3 << 20) + '"}'),
        answer('after all that', { op: 'state' }),
      ];
    });
    for (const r of replies) {
      assert.equal(r.thrown, undefined, `${r.label}: send threw ${r.thrown}`);
      if (r.label === 'after all that') {
        assert.equal(r.reply.ok, true, `${r.label}: ${JSON.stringify(r.reply)}`);
      } else {
        assert.equal(r.reply.ok, false, r.label);
        assert.match(r.reply.error, r.label.includes('line') ? /longer than|too long|bytes/i : /nest|deep/i, r.label);
      }
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('300,000 refused commands leave the heap where it was', async () => {
  const { context, page, errors } = await newPage(browser, DESKTOP);
  try {
    await openApp(page, server.url, '?manual');
    const run = (count) =>
      page.evaluate((n) => {
        const bad = [
          '{"op":"get","path":"No/Such/Object"}',
          '{"op":"get"}',
          '{"op":"get","path":1}',
          '{"op":"get","path":"Canvas","extra":[1,2,{"a":"b"}]}',
          '{"op":"call","target":"Eye:right","method":"SetMuscleContraction","args":["Foo",1]}',
          '{"op":"get","path":"' + 'Q'.repeat(200) + '"}',
        ];
        let refused = 0;
        for (let i = 0; i < n; ++i) if (!window.lorvane.send(bad[i % bad.length]).ok) ++refused;
        const s = window.lorvane.stats();
        return { refused, memoryBytes: s.memoryBytes, heapUsedBytes: s.heapUsedBytes };
      }, count);
    const warm = await run(6000); // whatever is allocated once, on first use, is in place
    assert.equal(warm.refused, 6000);
    const after = await run(300000);
    assert.equal(after.refused, 300000);
    const grown = after.heapUsedBytes - warm.heapUsedBytes;
    assert.ok(grown < 64 * 1024, `the heap in use grew by ${grown} bytes over 300,000 refused commands`);
    assert.equal(after.memoryBytes, warm.memoryBytes, 'the module memory did not grow');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
