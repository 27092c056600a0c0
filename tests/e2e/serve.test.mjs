// scripts/serve.py as a static host: precompressed brotli or gzip bodies by what the request
// accepts, gzip made on the fly without one, a stale precompressed body never sent, an ETag per
// encoding, and images as they are.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

import { startServer } from './lib/app.mjs';

const dir = mkdtempSync(path.join(os.tmpdir(), 'lv-serve-'));
const page = '<!doctype html><title>t</title>' + 'x'.repeat(2000);
const script = 'console.log(1);'.repeat(200);
let server;

function get(file, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(server.url + file, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

function decoded(reply) {
  const coding = reply.headers['content-encoding'];
  if (coding === 'br') return brotliDecompressSync(reply.body).toString();
  if (coding === 'gzip') return gunzipSync(reply.body).toString();
  return reply.body.toString();
}

before(async () => {
  writeFileSync(path.join(dir, 'index.html'), page);
  writeFileSync(path.join(dir, 'index.html.br'), brotliCompressSync(page));
  writeFileSync(path.join(dir, 'index.html.gz'), gzipSync(page));
  writeFileSync(path.join(dir, 'app.js'), script); // no precompressed body
  writeFileSync(path.join(dir, 'old.css'), 'b{}'.repeat(300));
  writeFileSync(path.join(dir, 'old.css.br'), brotliCompressSync('stale'));
  const past = new Date(Date.now() - 60000);
  utimesSync(path.join(dir, 'old.css.br'), past, past);
  writeFileSync(path.join(dir, 'icon.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  server = await startServer(dir);
});

after(async () => {
  await server?.stop();
  rmSync(dir, { recursive: true, force: true });
});

test('each request gets the body its Accept-Encoding allows, with the headers a host sends', async () => {
  const cases = [
    { file: 'index.html', accept: 'gzip, deflate, br', coding: 'br', text: page },
    { file: 'index.html', accept: 'gzip', coding: 'gzip', text: page },
    { file: 'index.html', accept: 'br;q=0, gzip', coding: 'gzip', text: page },
    { file: 'index.html', accept: '', coding: undefined, text: page },
    { file: 'app.js', accept: 'br, gzip', coding: 'gzip', text: script },
    { file: 'old.css', accept: 'br', coding: undefined, text: 'b{}'.repeat(300) },
  ];
  const etags = new Set();
  for (const c of cases) {
    const reply = await get(c.file, { 'Accept-Encoding': c.accept });
    const what = `${c.file} with "${c.accept}"`;
    assert.equal(reply.status, 200, what);
    assert.equal(reply.headers['content-encoding'], c.coding, what);
    assert.equal(reply.headers.vary, 'Accept-Encoding', what);
    assert.equal(Number(reply.headers['content-length']), reply.body.length, what);
    assert.equal(decoded(reply), c.text, what);
    if (c.file === 'index.html') etags.add(reply.headers.etag);
  }
  assert.equal(etags.size, 3, 'brotli, gzip and plain bodies of one file have ETags of their own');
});

test('revalidation answers 304 while the file is unchanged, in any encoding; images go out as they are', async () => {
  const first = await get('index.html', { 'Accept-Encoding': 'br' });
  const again = await get('index.html', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  // The file is unchanged: the body the client holds, whatever its encoding, is still good.
  const other = await get('index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
  assert.equal(other.status, 304);
  const since = await get('index.html', { 'Accept-Encoding': 'br', 'If-Modified-Since': first.headers['last-modified'] });
  assert.equal(since.status, 304, 'a revalidation by date alone');
  writeFileSync(path.join(dir, 'index.html'), page + ' ');
  utimesSync(path.join(dir, 'index.html'), new Date(Date.now() + 5000), new Date(Date.now() + 5000));
  const changed = await get('index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
  assert.equal(changed.status, 200);
  assert.equal(changed.headers['content-encoding'], 'gzip', 'the precompressed bodies are older than the file');
  assert.equal(decoded(changed), page + ' ');

  const icon = await get('icon.png', { 'Accept-Encoding': 'gzip, br' });
  assert.equal(icon.status, 200);
  assert.equal(icon.headers['content-encoding'], undefined);
  assert.equal(icon.body.length, 4);
});
