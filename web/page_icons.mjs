// node web/page_icons.mjs ART OUTPUT_FOLDER
// The page's icons, drawn as the desktop entry's icon is (tools/icon_builder):
// the cup on a green as the editor's slope legend shows them, from the
// picture art, lit pixels white on black. Writes icon-192.png and
// icon-512.png (the web app's) and favicon.ico (a 32 x 32 PNG inside).
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { deflateSync } from "node:zlib";

const GREEN_PICTURE = 6;
const CUP_PICTURE = 14;
const CELL_PX = 16;

const [artFile, outputFolder] = process.argv.slice(2);
if (!artFile || !outputFolder) {
  console.error("usage: node page_icons.mjs ART OUTPUT_FOLDER");
  process.exit(1);
}

// The rows of each picture of the art: "picture N name", then one line a
// row, '#' lit and '.' unlit; ';' starts a comment.
function readPictures(text) {
  const pictures = new Map();
  let rows = null;
  for (const line of text.split("\n")) {
    const trimmed = line.replace(/;.*/, "").trim();
    const heading = /^picture\s+(\d+)/.exec(trimmed);
    if (heading) {
      rows = [];
      pictures.set(Number(heading[1]), rows);
    } else if (rows && /^[#.]+$/.test(trimmed)) {
      rows.push([...trimmed].map((c) => c === "#"));
    }
  }
  return pictures;
}

const pictures = readPictures(readFileSync(artFile, "utf8"));
const lit = (x, y) =>
  [GREEN_PICTURE, CUP_PICTURE].some((number) => {
    const rows = pictures.get(number);
    return rows && rows[y] && rows[y][x];
  });
for (const number of [GREEN_PICTURE, CUP_PICTURE]) {
  const rows = pictures.get(number);
  if (!rows || rows.length !== CELL_PX || rows.some((row) => row.length !== CELL_PX)) {
    console.error(`${artFile}: picture ${number} must be ${CELL_PX} x ${CELL_PX}`);
    process.exit(1);
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A grey PNG of size x size: the picture scaled by scale, centred.
function iconPng(size, scale) {
  const margin = (size - CELL_PX * scale) / 2;
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = Buffer.alloc(size + 1);
    for (let x = 0; x < size; ++x) {
      const px = Math.floor((x - margin) / scale);
      const py = Math.floor((y - margin) / scale);
      const inside = px >= 0 && py >= 0 && px < CELL_PX && py < CELL_PX;
      row[x + 1] = inside && lit(px, py) ? 255 : 0;
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per sample
  header[9] = 0; // grey
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// An ICO file holding one PNG.
function icoOf(png, size) {
  const header = Buffer.alloc(22);
  header.writeUInt16LE(1, 2); // an icon
  header.writeUInt16LE(1, 4); // one image
  header[6] = size;
  header[7] = size;
  header.writeUInt16LE(1, 10); // planes
  header.writeUInt16LE(32, 12); // bits per pixel
  header.writeUInt32LE(png.length, 14);
  header.writeUInt32LE(22, 18);
  return Buffer.concat([header, png]);
}

writeFileSync(path.join(outputFolder, "icon-192.png"), iconPng(192, 10));
writeFileSync(path.join(outputFolder, "icon-512.png"), iconPng(512, 28));
writeFileSync(path.join(outputFolder, "favicon.ico"), icoOf(iconPng(32, 2), 32));
