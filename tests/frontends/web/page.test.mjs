// The program in a browser tab, driven as a user drives it: keys typed into
// the page give the same screen and the same data.dat as the same codes given
// to the native program with --keys.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { canvasRgb, difference, launchBrowser, openProgram, runNative, servePage, sessionCodes,
         settled, typeSession } from './support.mjs';

let server, browser;
before(async () => {
  server = await servePage();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const type = text => ({ type: text });
const press = key => ({ press: key });
const fields = values => values.flatMap(value => [type(value), press('Enter')]);

// Two entries, one in Russian with corrections, extended keys and Ctrl+C in
// the middle of typing (line entry ignores them), a character code page 866
// has no byte for, sorts, two saves with a change between them, a deletion.
const everyday = [
  type('n'),
  ...fields(['7']),
  type('Молокоо'), press('Backspace'), press('F1'), type('€'), press('ArrowLeft'), press('Enter'),
  type('30'), press('Control+c'), press('Enter'),
  ...fields(['12', 'Завод', '+4']),
  type('N'), ...fields(['2', 'Apple pie', '10', '5', 'Farm', '-2']),
  type('q'), type('s'),
  type('n'), ...fields(['3', 'Хлеб ржаной', 'ёЁ', '1', 'Пекарня', '20']),
  type('n'), ...fields(['4', '░▒│┼═ Єї Ў', '№5°', '·√¤■', 'ПЯ', 'ЁЯ']),
  type('Y'), type('S'),
  type('d'), ...fields(['0']),
  type('z'), press('Home'), press('Tab'),
];

async function downloadSaved(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'data.dat');
  return readFileSync(await download.path());
}

test('a session typed into the page shows what the native program shows, and saves the same file',
     async () => {
  const native = runNative(sessionCodes(everyday));
  assert.ok(native.data, 'the native program saved data.dat');
  const { context, page, errors } = await openProgram(browser, server.url);
  try {
    await typeSession(page, everyday);
    assert.equal(difference(await canvasRgb(page), native.rgb), null);
    assert.deepEqual(await downloadSaved(page), native.data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the download holds the latest save', async () => {
  const first = [type('n'), ...fields(['1', 'Сыр', '5', '6', 'Завод', '8']), type('s')];
  const second = [type('n'), ...fields(['2', 'Tea', '9', '9', 'Farm', '9']), type('s')];
  const { context, page } = await openProgram(browser, server.url);
  try {
    assert.equal(await page.isVisible('#download'), false, 'nothing to download before a save');
    await typeSession(page, first);
    assert.deepEqual(await downloadSaved(page), runNative(sessionCodes(first)).data);
    await typeSession(page, second);
    assert.deepEqual(await downloadSaved(page), runNative(sessionCodes([...first, ...second])).data);
  } finally {
    await context.close();
  }
});

test('the program\'s message shows beside the canvas until the next key', async () => {
  const full = [];
  for (let i = 0; i < 35; ++i)
    full.push(type('n'), ...fields([String(i % 10), 'x', 'g', 'w', 'p', 't']));
  full.push(type('n'));
  const { context, page } = await openProgram(browser, server.url);
  try {
    await typeSession(page, full);
    assert.equal(await page.textContent('#message'), 'The table is full.');
    assert.equal(await page.isVisible('#message'), true);
    assert.equal(await page.title(), 'catalogue - The table is full.');
    assert.equal(difference(await canvasRgb(page), runNative(sessionCodes(full)).rgb), null);
    await typeSession(page, [type('z')]);
    assert.equal(await page.isVisible('#message'), false);
    assert.equal(await page.title(), 'catalogue');
  } finally {
    await context.close();
  }
});

test('after X the page says the program ended and how to start it again', async () => {
  const { context, page, errors } = await openProgram(browser, server.url);
  try {
    await typeSession(page, [type('n'), ...fields(['1', 'a', 'b', 'c', 'd', 'e'])]);
    const before = await canvasRgb(page);
    await page.keyboard.type('x');
    await page.waitForSelector('#ended', { state: 'visible' });
    assert.match(await page.textContent('#ended'), /ended.*[Rr]eload the page to start it again/s);
    // Keys reach nothing any more.
    await page.keyboard.type('n1');
    assert.equal(difference(await canvasRgb(page), before), null);
    // Starting again gives a new, empty catalogue.
    await page.click('#restart');
    await settled(page);
    assert.equal(await page.isVisible('#ended'), false);
    assert.equal(difference(await canvasRgb(page), runNative(Buffer.alloc(0)).rgb), null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page stops the browser acting on the program\'s keys, not on its shortcuts', async () => {
  const { context, page } = await openProgram(browser, server.url);
  try {
    await page.evaluate(() => {
      window.keptDefault = [];
      window.addEventListener('keydown', event => {
        window.keptDefault.push([event.key, !event.defaultPrevented]);
      });
    });
    for (const key of ['Enter', 'Backspace', 'Tab', 'Escape', 'F5', 'ArrowUp', 'Delete', 'a',
                       'Shift', 'Control+b', 'Alt+ArrowDown'])
      await page.keyboard.press(key);
    const kept = Object.fromEntries(await page.evaluate(() => window.keptDefault
      .filter(([key]) => !['Control', 'Alt'].includes(key))));
    assert.deepEqual(kept, {
      Enter: false, Backspace: false, Tab: false, Escape: false, F5: false, ArrowUp: false,
      Delete: false, a: true, Shift: true, b: true, ArrowDown: true,
    });
  } finally {
    await context.close();
  }
});

test('Alt+Enter puts the screen alone on the display and back, and gives the program nothing',
     async () => {
  const { context, page } = await openProgram(browser, server.url);
  try {
    await typeSession(page, [type('n'), type('1')]);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await typeSession(page, [type('2')]);
    assert.equal(difference(await canvasRgb(page), runNative(sessionCodes([type('n12')])).rgb),
                 null);
  } finally {
    await context.close();
  }
});

test('the canvas is a whole-number scale of the screen, the largest that fits', async () => {
  // Viewport, device pixels per CSS pixel, device pixels per screen pixel.
  for (const [viewport, ratio, scale] of [[{ width: 800, height: 600 }, 1, 1],
                                          [{ width: 1700, height: 1100 }, 1, 2],
                                          [{ width: 2300, height: 1500 }, 1, 3],
                                          [{ width: 1200, height: 800 }, 1.5, 2],
                                          [{ width: 1200, height: 800 }, 2, 2]]) {
    const { context, page } = await openProgram(browser, server.url, viewport, ratio);
    try {
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen').getBoundingClientRect();
        const stage = document.getElementById('stage').getBoundingClientRect();
        return { width: canvas.width, height: canvas.height, stageWidth: stage.width,
                 stageHeight: stage.height,
                 rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
      });
      const where = `at ${viewport.width} x ${viewport.height}, ${ratio} device pixels a pixel`;
      assert.equal(shown.rendering, 'pixelated');
      assert.ok(Math.abs(shown.width * ratio - 640 * scale) < 0.01 &&
                Math.abs(shown.height * ratio - 480 * scale) < 0.01,
                `${shown.width} x ${shown.height} ${where}`);
      assert.ok(640 * (scale + 1) > shown.stageWidth * ratio ||
                480 * (scale + 1) > shown.stageHeight * ratio, `the next scale fits ${where}`);
    } finally {
      await context.close();
    }
  }
});

test('a waiting page runs nothing and repaints only a changed picture', async () => {
  const { context, page } = await openProgram(browser, server.url);
  try {
    await page.evaluate(() => {
      window.activity = [];
      const watch = (owner, name) => {
        const original = owner[name];
        owner[name] = function (...args) {
          window.activity.push(name);
          return original.apply(this, args);
        };
      };
      watch(window, 'setTimeout');
      watch(window, 'setInterval');
      watch(window, 'requestAnimationFrame');
      watch(CanvasRenderingContext2D.prototype, 'putImageData');
    });
    // Waiting: no timer, no frame callback, no painting.
    await new Promise(done => setTimeout(done, 1500));
    assert.deepEqual(await page.evaluate(() => window.activity), []);
    // A key the command loop ignores changes nothing, so nothing is painted.
    await typeSession(page, [type('z')]);
    assert.deepEqual(await page.evaluate(() => window.activity), []);
    // N changes the picture: it is painted, once.
    await typeSession(page, [type('n')]);
    assert.deepEqual(await page.evaluate(() => window.activity), ['putImageData']);
  } finally {
    await context.close();
  }
});
