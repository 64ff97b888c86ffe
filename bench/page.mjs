// The web page in Debian's Chromium (headless): its size raw and gzipped,
// the time from navigation to the program's first frame on the canvas, and
// the CPU the browser spends while the page sits idle, each beside a floor
// measured in the same run: a bare page that puts one 640 x 480 picture on a
// canvas, and a blank page with (and without) a focused text field.
//   ./web.sh build && (cd tests/frontends/web && npm ci) && node bench/page.mjs [ROUNDS] [IDLE_SECONDS]
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, pageDir, servePage } from '../tests/frontends/web/support.mjs';

const rounds = Number(process.argv[2] ?? 15);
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

const browser = await launchBrowser();
const ours = await servePage();
const floor = await servePage(floorDir);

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
const oursTimes = [], floorTimes = [];
for (let i = 0; i < rounds; ++i) {
  oursTimes.push(await firstFrame(ours.url, true));
  floorTimes.push(await firstFrame(floor.url));
}
const drawn = median(oursTimes.map(t => t[0])), shown = median(oursTimes.map(t => t[1]));
const floorDrawn = median(floorTimes.map(t => t[0])), floorShown = median(floorTimes.map(t => t[1]));
const whole = median(oursTimes.map(t => t[2]));
console.log(`page:  drawn ${ms(drawn)}, in a rendered frame ${ms(shown)}; ` +
            `all of the page up, the screen sharp, ${ms(whole)}`);
console.log(`floor: drawn ${ms(floorDrawn)}, in a rendered frame ${ms(floorShown)} ` +
            '(a bare page putting one picture on a canvas)');
console.log(`ratio: ${(shown / floorShown).toFixed(2)}x the floor; aim: under 60 ms`);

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

const running = tab => tab.evaluate(() => window.Module.whenWaiting());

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

await floor.close();
await ours.close();
await browser.close();
rmSync(floorDir, { recursive: true, force: true });
