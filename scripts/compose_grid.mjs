// Crops the same box out of several screenshots and lays the crops out in a grid, as one PNG:
//   node scripts/compose_grid.mjs OUT.png COLUMNS CENTRE_X CENTRE_Y WIDTH HEIGHT IN1.png IN2.png ...
// The box is given in pixels of the inputs, its centre measured from their top left corner.
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { decodePng } from '../tests/e2e/lib/png.mjs';

const [out, columnsArg, cxArg, cyArg, wArg, hArg, ...inputs] = process.argv.slice(2);
const columns = Number(columnsArg), cx = Number(cxArg), cy = Number(cyArg), w = Number(wArg), h = Number(hArg);
if (!out || !inputs.length || ![columns, cx, cy, w, h].every(n => Number.isInteger(n) && n > 0))
  throw new Error('usage: compose_grid.mjs OUT.png COLUMNS CENTRE_X CENTRE_Y WIDTH HEIGHT IN.png...');

const gap = 4;
const rows = Math.ceil(inputs.length / columns);
const W = columns * w + (columns - 1) * gap, H = rows * h + (rows - 1) * gap;
const canvas = new Uint8Array(W * H * 4).fill(255);
inputs.forEach((file, n) => {
  const img = decodePng(readFileSync(file));
  const x0 = cx - (w >> 1), y0 = cy - (h >> 1);
  if (x0 < 0 || y0 < 0 || x0 + w > img.width || y0 + h > img.height) throw new Error(`${file}: box outside the picture`);
  const ox = (n % columns) * (w + gap), oy = Math.floor(n / columns) * (h + gap);
  for (let y = 0; y < h; ++y) {
    const src = ((y0 + y) * img.width + x0) * 4;
    canvas.set(img.data.subarray(src, src + w * 4), ((oy + y) * W + ox) * 4);
  }
});

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(W, 0);
ihdr.writeUInt32BE(H, 4);
ihdr.set([8, 6, 0, 0, 0], 8);
const raw = Buffer.alloc(H * (W * 4 + 1));
for (let y = 0; y < H; ++y) Buffer.from(canvas.buffer, y * W * 4, W * 4).copy(raw, y * (W * 4 + 1) + 1);
writeFileSync(out, Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', ihdr),
                                  chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
