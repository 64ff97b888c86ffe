// The web page in Debian's Chromium (headless): its size raw and gzipped,
// the time from navigation to the program's first frame on the canvas, what
// a typed key costs the page's thread, and the CPU the browser spends while
// the page sits idle, each beside a floor measured in the same run: a bare
// page that puts one 640 x 480 picture on a canvas, one that draws a
// letter's cell on a canvas of the same size for each key, and a blank page
// with (and without) a focused text field.
//   ./web.sh build && (cd tests/frontends/web && npm ci) && node bench/page.mjs [ROUNDS] [IDLE_SECONDS]
// With CATALOGUE_PEER_DIR set to the folder of another build of the page
// (say an earlier commit's, built in a worktree of its own), that page is
// measured in the same rounds too, each figure of ours also as a ratio to it.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, pageDir, servePage } from '../tests/frontends/web/support.mjs';

const rounds = Number(process.argv[2] ?? 15);
const peerDir = process.env.CATALOGUE_PEER_DIR;
const idleSeconds = Number(process.argv[3] ?? 10);
const sizeAimBytes = 70 * 1024;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = value => `${value.toFixed(1)} ms`;

// ---- Size
const page = readFileSync(join(pageDir, 'index.html'));
const gzipped = gzipSync(page, { level: 9 }).length;
console.log('== size of index.html (everything the page needs)');
console.log(`raw ${page.length} bytes, gzipped (zlib, level 9) ${gzipped} bytes ` +
            `(${(gzipped / 1024).toFixed(1)} KiB; ${(gzipped / sizeAimBytes).toFixed(2)}x the ` +
            `${sizeAimBytes / 1024} KiB aim)`);
if (peerDir) {
  const peerGzipped = gzipSync(readFileSync(join(peerDir, 'index.html')), { level: 9 }).length;
  console.log(`peer (${peerDir}): gzipped ${peerGzipped} bytes; ours ` +
              `${(gzipped / peerGzipped).toFixed(2)}x`);
}

// ---- Time to the first frame. The hook notes when the page first draws on
// a canvas in the document, then when the browser next renders a frame.
const floorDir = mkdtempSync(join(tmpdir(), 'catalogue-bench-page-'));
writeFileSync(join(floorDir, 'index.html'), `<!doctype html><meta charset="utf-8">
<canvas id="screen" width="640" height="480"></canvas><script>
const context = document.getElementById('screen').getContext('2d', { alpha: false });
const image = context.createImageData(640, 480);
new Uint32Array(image.data.buffer).fill(0xff0000aa);
context.putImageData(image, 0, 0);
</script>`);

function noteFirstFrame() {
  const note = context => {
    if (window.firstDrawnMs === undefined && context.canvas.isConnected) {
      window.firstDrawnMs = performance.now();
      requestAnimationFrame(() => setTimeout(() => { window.firstFrameMs = performance.now(); }));
    }
  };
  // Ours also: when the whole page is up, the screen drawn sharp at its size
  // and the panel beside it (the program's script has run by then).
  addEventListener('DOMContentLoaded', () => window.Module?.whenWaiting()
    .then(() => { window.pageUpMs = performance.now(); }));
  const prototype = CanvasRenderingContext2D.prototype;
  for (const name of ['drawImage', 'putImageData']) {
    const original = prototype[name];
    prototype[name] = function (...args) {
      const result = original.apply(this, args);
      note(this);
      return result;
    };
  }
}

// For the key floor: a canvas of the size ours is drawn at, and a focused
// field; each key's text puts one 8 x 16 letter cell into a 640 x 480
// picture and draws that cell, enlarged, on the canvas.
writeFileSync(join(floorDir, 'keys.html'), `<!doctype html><meta charset="utf-8">
<body style="margin:0"><canvas id="screen"></canvas><input id="f" style="position:fixed;opacity:0">
<script>
const size = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
[canvas.width, canvas.height] = [Number(size.get('w')), Number(size.get('h'))];
canvas.style.width = size.get('cssw') + 'px';
canvas.style.height = size.get('cssh') + 'px';
const screen = canvas.getContext('2d', { alpha: false });
const picture = document.createElement('canvas');
[picture.width, picture.height] = [640, 480];
const pictureContext = picture.getContext('2d', { alpha: false });
const cell = new ImageData(8, 16);
new Uint32Array(cell.data.buffer).fill(0xff55ffff);
let at = 0;
const field = document.getElementById('f');
field.focus();
field.addEventListener('input', () => {
  const x = (at % 80) * 8, y = Math.floor(at / 80) % 30 * 16;
  ++at;
  pictureContext.putImageData(cell, x, y);
  const scale = canvas.width / 640;
  screen.imageSmoothingEnabled = false;
  screen.drawImage(picture, x, y, 8, 16, x * scale, y * scale, 8 * scale, 16 * scale);
  field.value = '';
});
</script>`);

const browser = await launchBrowser();
const ours = await servePage();
const floor = await servePage(floorDir);
const peer = peerDir ? await servePage(peerDir) : null;

async function firstFrame(url, whole) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  try {
    const tab = await context.newPage();
    await tab.addInitScript(noteFirstFrame);
    await tab.goto(url, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.firstFrameMs !== undefined);
    if (whole)
      await tab.waitForFunction(() => window.pageUpMs !== undefined);
    return await tab.evaluate(() => [window.firstDrawnMs, window.firstFrameMs, window.pageUpMs]);
  } finally {
    await context.close();
  }
}

console.log(`== navigation to the first frame on the canvas, medians of ${rounds} rounds`);
await firstFrame(ours.url, true);  // the browser's own start-up is no part of either
const oursTimes = [], floorTimes = [], peerTimes = [];
for (let i = 0; i < rounds; ++i) {
  oursTimes.push(await firstFrame(ours.url, true));
  floorTimes.push(await firstFrame(floor.url));
  if (peer)
    peerTimes.push(await firstFrame(peer.url, true));
}
const drawn = median(oursTimes.map(t => t[0])), shown = median(oursTimes.map(t => t[1]));
const floorDrawn = median(floorTimes.map(t => t[0])), floorShown = median(floorTimes.map(t => t[1]));
const whole = median(oursTimes.map(t => t[2]));
console.log(`page:  drawn ${ms(drawn)}, in a rendered frame ${ms(shown)}; ` +
            `all of the page up, the screen sharp, ${ms(whole)}`);
console.log(`floor: drawn ${ms(floorDrawn)}, in a rendered frame ${ms(floorShown)} ` +
            '(a bare page putting one picture on a canvas)');
console.log(`ratio: ${(shown / floorShown).toFixed(2)}x the floor; aim: under 60 ms`);
if (peer) {
  const peerDrawn = median(peerTimes.map(t => t[0])), peerShown = median(peerTimes.map(t => t[1]));
  console.log(`peer:  drawn ${ms(peerDrawn)}, in a rendered frame ${ms(peerShown)} ` +
              `(${(peerShown / floorShown).toFixed(2)}x the floor); ours ` +
              `${(shown / peerShown).toFixed(2)}x the peer's (drawn ${(drawn / peerDrawn).toFixed(2)}x, ` +
              `from the draw to the frame ${((shown - drawn) / (peerShown - peerDrawn)).toFixed(2)}x)`);
}

const running = tab => tab.evaluate(() => window.Module.whenWaiting());

// ---- A key: the time of the tasks the page's thread runs (the browser's
// metrics) while entries are typed field by field (N, six fields, each ended
// by Enter), a key every 20 ms so that each gets its frame, per key, until
// the page has drawn its last frame. Against the floor page above that draws
// one letter's cell a key; the keys' own events cost both the same.
const entryKeys = ['n', ...'12 Milk 1 l 5 10 Farm +4'.split(' ').flatMap(f => [...f, 'Enter'])];
async function keyCost(url, program) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  try {
    const tab = await context.newPage();
    await tab.goto(url);
    const drawn = () => tab.evaluate(async program => {
      if (program) await window.Module.whenWaiting();
      await new Promise(go => requestAnimationFrame(() => setTimeout(go)));
    }, program);
    await drawn();
    const metrics = await context.newCDPSession(tab);
    await metrics.send('Performance.enable');
    const taskSeconds = async () => (await metrics.send('Performance.getMetrics')).metrics
      .find(metric => metric.name === 'TaskDuration').value;
    let keys = 0;
    const before = await taskSeconds();
    for (let entry = 0; entry < 3; ++entry)
      for (const key of entryKeys) {
        await tab.keyboard.press(key);
        await new Promise(done => setTimeout(done, 20));
        ++keys;
      }
    await drawn();
    return (await taskSeconds() - before) * 1000 / keys;
  } finally {
    await context.close();
  }
}
{
  const probe = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  const tab = await probe.newPage();
  await tab.goto(ours.url);
  await running(tab);
  const size = await tab.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return `w=${canvas.width}&h=${canvas.height}&cssw=${box.width}&cssh=${box.height}`;
  });
  await probe.close();
  const keyRounds = Math.max(3, Math.ceil(rounds / 3));
  const oursKeys = [], floorKeys = [], peerKeys = [];
  for (let i = 0; i < keyRounds; ++i) {
    oursKeys.push(await keyCost(ours.url, true));
    floorKeys.push(await keyCost(`${floor.url}keys.html?${size}`, false));
    if (peer)
      peerKeys.push(await keyCost(peer.url, true));
  }
  const [oursKey, floorKey] = [median(oursKeys), median(floorKeys)];
  console.log(`== a key typed into an entry, the page's thread, medians of ${keyRounds} rounds ` +
              `of ${3 * entryKeys.length} keys (canvas ${size.replace(/&/g, ' ')})`);
  console.log(`page: ${oursKey.toFixed(3)} ms a key; floor (a letter's cell drawn a key): ` +
              `${floorKey.toFixed(3)} ms; ratio ${(oursKey / floorKey).toFixed(2)}x (aim: at most 2x), ` +
              `${(oursKey - floorKey).toFixed(3)} ms a key above it`);
  if (peer)
    console.log(`peer: ${median(peerKeys).toFixed(3)} ms a key; ours ` +
                `${(oursKey / median(peerKeys)).toFixed(2)}x the peer's`);
}

// ---- Idle CPU: every process of the browser, from /proc, while one page
// sits idle.
const ticksPerSecond = 100;
// The CPU ticks each of the browser's processes has used so far.
function browserProcesses() {
  const root = process.pid;  // the browser runs as a child of this script
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), { parent: Number(fields[1]),
                                   ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const ticks = new Map();
  for (const [pid, info] of parents)
    for (let at = info.parent; at > 1; at = parents.get(at)?.parent ?? 0)
      if (at === root) {
        ticks.set(pid, info.ticks);
        break;
      }
  return ticks;
}
// Ticks used between two readings by the processes alive at both.
function ticksBetween(before, after) {
  let used = 0;
  for (const [pid, ticks] of after)
    if (before.has(pid)) used += ticks - before.get(pid);
  return used;
}

// Both the CPU of every process of the browser and the time of the tasks
// the page's own thread ran (from the browser's metrics), in % of a core.
async function idleCpu(url, prepare) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  try {
    const tab = await context.newPage();
    await tab.goto(url);
    if (prepare) await prepare(tab);
    await new Promise(done => setTimeout(done, 2000));  // closed pages' processes gone
    const metrics = await context.newCDPSession(tab);
    await metrics.send('Performance.enable');
    const taskSeconds = async () => (await metrics.send('Performance.getMetrics')).metrics
      .find(metric => metric.name === 'TaskDuration').value;
    const [ticksBefore, tasksBefore] = [browserProcesses(), await taskSeconds()];
    await new Promise(done => setTimeout(done, idleSeconds * 1000));
    const [ticksAfter, tasksAfter] = [browserProcesses(), await taskSeconds()];
    return { all: ticksBetween(ticksBefore, ticksAfter) / ticksPerSecond / idleSeconds * 100,
             page: (tasksAfter - tasksBefore) / idleSeconds * 100 };
  } finally {
    await context.close();
  }
}


// ---- A large insertion: N, then one insertText of 1,000,107 characters (a
// pasted megabyte: Latin, Cyrillic, digits, spaces), from the call until the
// program has read every key and waits again, with the longest time between
// two of the browser's frames meanwhile (requestAnimationFrame callbacks).
const insertionRounds = Number(process.env.INSERTION_ROUNDS ?? 3);
async function largeInsertion() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  try {
    const tab = await context.newPage();
    await tab.goto(ours.url);
    await running(tab);
    await tab.keyboard.insertText('n');
    await running(tab);
    const unit = 'Молоко 3,2% 1 л; Milk 1 l. ';
    const text = unit.repeat(Math.ceil(1000107 / unit.length)).slice(0, 1000107);
    await tab.evaluate(() => {
      window.frameTimes = [];
      const frame = now => { window.frameTimes.push(now); requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
    });
    const started = await tab.evaluate(() => performance.now());
    await tab.keyboard.insertText(text);
    return await tab.evaluate(async started => {
      await window.Module.whenWaiting();
      const ended = performance.now();
      const times = [started, ...window.frameTimes.filter(t => t > started && t < ended), ended];
      let longest = 0;
      for (let i = 1; i < times.length; ++i)
        longest = Math.max(longest, times[i] - times[i - 1]);
      return { ms: ended - started, longest };
    }, started);
  } finally {
    await context.close();
  }
}
console.log(`== one insertion of 1,000,107 characters into the page, median of ${insertionRounds}`);
const insertions = [];
for (let i = 0; i < insertionRounds; ++i)
  insertions.push(await largeInsertion());
console.log(`from insertText to the program waiting again: ${ms(median(insertions.map(r => r.ms)))} ` +
            '(aim: under 2 s); the longest time between two frames meanwhile: ' +
            `${ms(median(insertions.map(r => r.longest)))} (aim: under 100 ms)`);

const focusedField = tab => tab.setContent('<input id="f" style="font-size:16px">')
  .then(() => tab.focus('#f'));
console.log(`== CPU while idle, ${idleSeconds} s each, % of a core: all the browser's ` +
            'processes / the page\'s own thread');
const cpu = ({ all, page }) => `${all.toFixed(2)} % / ${page.toFixed(3)} %`;
const idle = {
  blank: await idleCpu('about:blank'),
  page: await idleCpu(ours.url, running),
  field: await idleCpu('about:blank', focusedField),
};
console.log(`the page, waiting for a key (field focused): ${cpu(idle.page)}`);
console.log(`floor, a blank page:                         ${cpu(idle.blank)}`);
console.log(`a blank page with a focused text field:      ${cpu(idle.field)}`);

await peer?.close();
await floor.close();
await ours.close();
await browser.close();
rmSync(floorDir, { recursive: true, force: true });
