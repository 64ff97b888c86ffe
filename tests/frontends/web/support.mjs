// What the page's tests share: a server for the built page on 127.0.0.1 (or
// the page as a file), Debian's Chromium driven by Playwright, the native
// program run on the same keys, and reading its screenshots back.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
         createReadStream } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '..', '..', '..');

// The folder web.sh builds the page into, and the native executable.
export const pageDir = process.env.CATALOGUE_WEB_DIR ?? join(source, 'build-web', 'bin');
export const executable = process.env.CATALOGUE_EXECUTABLE ?? join(source, 'build', 'bin', 'catalogue');
// The page is one file: this is how it is opened from a disk.
export const pageFileUrl = pathToFileURL(join(resolve(pageDir), 'index.html')).href;

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Serves `dir` on 127.0.0.1 on a free port; resolves to { url, close }.
export function servePage(folder = pageDir) {
  const dir = resolve(folder);
  if (!existsSync(join(dir, 'index.html')))
    throw new Error(`${join(dir, 'index.html')} is missing: build the page with ./web.sh build`);
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise(closed => server.close(closed)),
  })));
}

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  throw new Error(`${name} is not on PATH (Debian's package chromium)`);
}

export function launchBrowser() {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-gpu', '--disable-quic'];
  if (process.getuid?.() === 0)
    args.push('--no-sandbox');  // Chromium refuses its sandbox to root
  return chromium.launch({ executablePath: onPath('chromium'), args });
}

// The page's server and the browser of a test file, started before its
// tests and closed after them: { server, browser } once started.
export function pageAndBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await servePage();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Opens the page and waits until the program waits for its first key. The
// viewport shows the screen at exactly 640 x 480 CSS pixels unless given
// (the stage holds it and the focus ring's 4 pixels round it);
// `device` adds Playwright's context options (hasTouch, isMobile).
export async function openProgram(browser, url, viewport = { width: 1000, height: 488 },
                                  deviceScaleFactor = 1, device = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor, acceptDownloads: true,
                                             ...device });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(url);
  await settled(page);
  return { context, page, errors };
}

// The phone the page's touch tests use: 390 x 844 CSS pixels, 3 device
// pixels each, a touch screen.
export const phone = [{ width: 390, height: 844 }, 3, { hasTouch: true, isMobile: true }];

// Clicks the page's download link; the bytes of the data.dat it gives (or
// of the file another link gives, named `name`).
export async function downloadSaved(page, link = '#download', name = 'data.dat') {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(link)]);
  if (download.suggestedFilename() !== name)
    throw new Error(`the download is named ${download.suggestedFilename()}, not ${name}`);
  return readFileSync(await download.path());
}

// Resolves once the program has taken every key given so far and waits for
// the next one (the canvas is then up to date).
export async function settled(page) {
  await page.evaluate(() => window.Module.whenWaiting());
}

// The page's journals in the browser's storage, newest first (by the time
// each session started, in its name): { name, entries, ended, codes }.
export async function storedJournals(page) {
  const found = await page.evaluate(() => Object.keys(localStorage)
    .filter(name => name.startsWith('catalogue.journal.'))
    .map(name => [name, localStorage.getItem(name)]));
  return found.map(([name, value]) => {
    const at = value.indexOf(';');
    const [entries, ended] = value.slice(0, at).split(',').map(Number);
    return { name, entries, ended: ended === 1, codes: Buffer.from(value.slice(at + 1), 'latin1') };
  }).sort((a, b) => Number(b.name.split('.')[2]) - Number(a.name.split('.')[2]));
}

// The journal of the newest session, the page's own once it has read a key,
// as { entries, ended, codes }, or null.
export async function storedJournal(page) {
  const [newest] = await storedJournals(page);
  if (!newest)
    return null;
  const { entries, ended, codes } = newest;
  return { entries, ended, codes };
}

// The code page 866 byte of each character of `text` typed inside a prompt:
// ASCII as it is, the Russian letters and some others from the code page's
// table; any other character its base letter's byte (é as e), else "?".
const others = { '░': 0xb0, '▒': 0xb1, '│': 0xb3, '┼': 0xc5, '═': 0xcd, 'Є': 0xf2, 'ї': 0xf5,
                 'Ў': 0xf6, '°': 0xf8, '·': 0xfa, '√': 0xfb, '№': 0xfc, '¤': 0xfd, '■': 0xfe };
export function cp866(text) {
  const upper = 'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ';
  const lower = 'абвгдежзийклмнопрстуфхцчшщъыьэюя';
  const bytes = [];
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (others[ch]) bytes.push(others[ch]);
    else if (upper.includes(ch)) bytes.push(0x80 + upper.indexOf(ch));
    else if (lower.indexOf(ch) >= 0 && lower.indexOf(ch) < 16) bytes.push(0xa0 + lower.indexOf(ch));
    else if (lower.includes(ch)) bytes.push(0xe0 + lower.indexOf(ch) - 16);
    else if (ch === 'Ё') bytes.push(0xf0);
    else if (ch === 'ё') bytes.push(0xf1);
    else if (ch.normalize('NFD')[0] !== ch) bytes.push(...cp866(ch.normalize('NFD')[0]));
    else bytes.push(0x3f);
  }
  return bytes;
}

// The codes the keys Playwright presses give, as a PC keyboard gave them.
const pressed = {
  Enter: [13], Backspace: [8], Tab: [9], Escape: [27],
  F1: [0, 59], F5: [0, 63], F10: [0, 68], F12: [0, 134], Home: [0, 71], ArrowUp: [0, 72],
  PageUp: [0, 73], ArrowLeft: [0, 75], ArrowRight: [0, 77], End: [0, 79], ArrowDown: [0, 80],
  PageDown: [0, 81], Insert: [0, 82], Delete: [0, 83],
  'Control+b': [2],
};

// A session is a list of steps: { type: 'text' } or { press: 'Enter' }.
export function sessionCodes(steps) {
  const codes = [];
  for (const step of steps) {
    if (step.type !== undefined) codes.push(...cp866(step.type));
    else if (pressed[step.press]) codes.push(...pressed[step.press]);
    else throw new Error(`no codes known for ${step.press}`);
  }
  return Buffer.from(codes);
}

export async function typeSession(page, steps) {
  for (const step of steps) {
    if (step.type !== undefined) await page.keyboard.type(step.type);
    else await page.keyboard.press(step.press);
  }
  await settled(page);
}

// Runs the native program on `codes` in a fresh folder, with --import of
// `imported` (text or bytes) when given; returns its screenshot's RGB
// pixels, the data.dat it left (or null) and its --export.
export function runNative(codes, imported = null) {
  const dir = mkdtempSync(join(tmpdir(), 'catalogue-web-'));
  try {
    writeFileSync(join(dir, 'keys'), codes);
    const args = ['--keys', 'keys', '--screenshot', 'screen.png', '--export', 'table.tsv'];
    if (imported !== null) {
      writeFileSync(join(dir, 'imported'), imported);
      args.push('--import', 'imported');
    }
    const run = spawnSync(executable, args, { cwd: dir, encoding: 'latin1' });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`catalogue exited ${run.status}: ${run.stderr}`);
    const data = existsSync(join(dir, 'data.dat')) ? readFileSync(join(dir, 'data.dat')) : null;
    return { rgb: paletteRgb(readFileSync(join(dir, 'screen.png'))), data, stderr: run.stderr,
             exported: readFileSync(join(dir, 'table.tsv')) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A PNG's chunks: its header's fields, its palette, its image data inflated.
function pngChunks(png) {
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0, palette = null;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const name = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
    } else if (name === 'PLTE') {
      palette = body;
    } else if (name === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  return { width, height, depth, type, palette, raw: inflateSync(Buffer.concat(idat)) };
}

// The rows of `raw` with their filters undone: `stride` bytes a row, the
// filters looking `step` bytes back (a pixel's bytes, at least 1).
function unfiltered(raw, stride, height, step) {
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? out[x - step] : 0, b = above[x], c = x >= step ? above[x - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (line[x] + predicted) & 0xff;
    }
  }
  return rows;
}

// A 640 x 480 palette PNG (bit depth 4 or 8) as RGB bytes through its palette.
export function paletteRgb(png) {
  const { width, height, depth, type, palette, raw } = pngChunks(png);
  if (type !== 3 || (depth !== 4 && depth !== 8) || !palette)
    throw new Error(`not a 4- or 8-bit palette PNG (type ${type}, depth ${depth})`);
  const stride = Math.ceil(width * depth / 8);
  const rows = unfiltered(raw, stride, height, 1);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + (depth === 8 ? x : x >> 1)];
      const index = depth === 8 ? byte : (x & 1) ? byte & 15 : byte >> 4;
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  return { width, height, pixels: rgb };
}

// An 8-bit RGB or RGBA PNG (a browser's screenshot) as RGB bytes.
export function truecolourRgb(png) {
  const { width, height, depth, type, raw } = pngChunks(png);
  if (depth !== 8 || (type !== 2 && type !== 6))
    throw new Error(`not an 8-bit RGB or RGBA PNG (type ${type}, depth ${depth})`);
  const channels = type === 2 ? 3 : 4;
  const rows = unfiltered(raw, width * channels, height, channels);
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i)
    rows.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, pixels: rgb };
}

// The canvas as RGB bytes, read back from the page.
export async function canvasRgb(page) {
  const [width, height, base64] = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4)
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return [canvas.width, canvas.height, btoa(text)];
  });
  return { width, height, pixels: Buffer.from(base64, 'base64') };
}

// The program's 640 x 480 picture as the canvas shows it at a whole multiple
// of its size: every block of the canvas must be one colour.
export async function screenRgb(page) {
  const shown = await canvasRgb(page);
  const scale = shown.width / 640;
  if (!Number.isInteger(scale) || shown.height !== 480 * scale)
    throw new Error(`the canvas is ${shown.width} x ${shown.height}, no whole multiple of the screen`);
  const pixels = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < shown.height; ++y)
    for (let x = 0; x < shown.width; ++x) {
      const from = (y * shown.width + x) * 3;
      const to = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 3;
      if (x % scale === 0 && y % scale === 0)
        shown.pixels.copy(pixels, to, from, from + 3);
      else if (shown.pixels.compare(pixels, to, to + 3, from, from + 3) !== 0)
        throw new Error(`the canvas's block of screen pixel (${Math.floor(x / scale)}, ` +
                        `${Math.floor(y / scale)}) is not one colour`);
    }
  return { width: 640, height: 480, pixels };
}

// Each character's code page 866 byte by iconv, the C library's converter,
// for text that has one for every character.
export function iconvCp866(text) {
  const run = spawnSync('iconv', ['-f', 'UTF-8', '-t', 'CP866'], { input: text });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`iconv: ${run.stderr}`);
  return run.stdout;
}

// The characters iconv decodes code page 866 bytes to.
export function iconvFromCp866(bytes) {
  const run = spawnSync('iconv', ['-f', 'CP866', '-t', 'UTF-8'], { input: Buffer.from(bytes) });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`iconv: ${run.stderr}`);
  return run.stdout.toString('utf8');
}

// Where two RGB pictures differ: null when they are the same.
export function difference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}`;
  let count = 0, first = -1;
  for (let i = 0; i < expected.pixels.length; i += 3)
    if (actual.pixels[i] !== expected.pixels[i] || actual.pixels[i + 1] !== expected.pixels[i + 1] ||
        actual.pixels[i + 2] !== expected.pixels[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  if (count === 0) return null;
  const x = first % expected.width, y = Math.floor(first / expected.width);
  const hex = (p, i) => p.pixels.subarray(i * 3, i * 3 + 3).toString('hex');
  return `${count} pixels differ, the first at (${x}, ${y}): ${hex(actual, first)}, ` +
         `expected ${hex(expected, first)}`;
}

// What a session on the page left against what the native program gives for
// the same codes: the page's journal holds the codes, its screen is the
// native screen, the data.dat it saves is the native one, and the page
// logged no error.
export async function assertSameAsNative(page, errors, codes, native) {
  assert.deepEqual((await storedJournal(page)).codes, codes);
  assert.equal(difference(await screenRgb(page), native.rgb), null);
  assert.deepEqual(await downloadSaved(page), native.data);
  assert.deepEqual(errors, []);
}
