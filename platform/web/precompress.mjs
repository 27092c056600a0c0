// Writes NAME.gz and NAME.br beside each compressible file of the site, as a static host would
// keep them (gzip at its highest level, brotli at quality 11), so that a server sends the smaller
// body without compressing on every request. A body that would not be smaller is not written
// (a stale one is removed).
//
//   node precompress.mjs SITE_DIR
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest', '.json', '.svg', '.txt']);

function* files(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) yield* files(full);
    else if (COMPRESSIBLE.has(path.extname(entry.name))) yield full;
  }
}

const site = process.argv[2];
if (!site || !statSync(site, { throwIfNoEntry: false })?.isDirectory()) {
  console.error('usage: node precompress.mjs SITE_DIR');
  process.exit(2);
}
for (const file of files(site)) {
  const body = readFileSync(file);
  const text = path.extname(file) !== '.wasm';
  const encoded = {
    gz: gzipSync(body, { level: 9 }),
    br: brotliCompressSync(body, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
        [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
      },
    }),
  };
  for (const [suffix, data] of Object.entries(encoded)) {
    if (data.length < body.length) writeFileSync(`${file}.${suffix}`, data);
    else rmSync(`${file}.${suffix}`, { force: true });
  }
}
