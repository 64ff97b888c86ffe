// The program in a browser tab, driven as a user drives it: keys typed into
// the page give the same screen and the same data.dat as the same codes given
// to the native program with --keys.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasRgb, difference, downloadSaved, openProgram, pageAndBrowser, pageFileUrl, phone, runNative,
         screenRgb, sessionCodes, settled, typeSession } from './support.mjs';

const web = pageAndBrowser();

const type = text => ({ type: text });
const press = key => ({ press: key });
const fields = values => values.flatMap(value => [type(value), press('Enter')]);

// Two entries, one in Russian with corrections, extended keys and Ctrl+B in
// the middle of typing (line entry ignores them), a character code page 866
// has no byte for, sorts, two saves with a change between them, a deletion.
const everyday = [
  type('n'),
  ...fields(['7']),
  type('Молокоо'), press('Backspace'), press('F1'), type('€'), press('ArrowLeft'), press('Enter'),
  type('30'), press('Control+b'), press('Enter'),
  ...fields(['12', 'Завод', '+4']),
  type('N'), ...fields(['2', 'Apple pie', '10', '5', 'Farm', '-2']),
  type('q'), type('s'),
  type('n'), ...fields(['3', 'Хлеб ржаной', 'ёЁ', '1', 'Пекарня', '20']),
  type('n'), ...fields(['4', '░▒│┼═ Єї Ў', '№5°', '·√¤■', 'ПЯ', 'ЁЯ']),
  type('Y'), type('S'),
  type('d'), ...fields(['0']),
  type('z'), press('Home'), press('Tab'),
];


test('a session typed into the page shows what the native program shows, and saves the same file',
     async () => {
  const native = runNative(sessionCodes(everyday));
  assert.ok(native.data, 'the native program saved data.dat');
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await typeSession(page, everyday);
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.deepEqual(await downloadSaved(page), native.data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the download holds the latest save', async () => {
  const first = [type('n'), ...fields(['1', 'Сыр', '5', '6', 'Завод', '8']), type('s')];
  const second = [type('n'), ...fields(['2', 'Tea', '9', '9', 'Farm', '9']), type('s')];
  const { context, page } = await openProgram(web.browser, web.server.url);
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
  const { context, page } = await openProgram(web.browser, web.server.url);
  try {
    await typeSession(page, full);
    assert.equal(await page.textContent('#message'), 'The table is full.');
    assert.equal(await page.isVisible('#message'), true);
    assert.equal(await page.title(), 'catalogue - The table is full.');
    // Announced to screen readers as it appears.
    assert.match(await page.locator('body').ariaSnapshot(), /alert: The table is full\./);
    assert.equal(difference(await screenRgb(page), runNative(sessionCodes(full)).rgb), null);
    await typeSession(page, [type('z')]);
    assert.equal(await page.isVisible('#message'), false);
    assert.equal(await page.title(), 'catalogue');
  } finally {
    await context.close();
  }
});

test('after X the page says the program ended and how to start it again', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await typeSession(page, [type('n'), ...fields(['1', 'a', 'b', 'c', 'd', 'e'])]);
    const before = await screenRgb(page);
    await page.keyboard.type('x');
    await page.waitForSelector('#ended', { state: 'visible' });
    assert.match(await page.textContent('#ended p'), /The program has ended\./);
    assert.deepEqual(await page.$$eval('#ended button:not([hidden])', buttons => buttons.map(
      button => button.textContent)), ['Start again', 'Bring back the last session (1 entry)']);
    assert.deepEqual(await page.$$eval('#command-keys button', buttons => buttons.map(
      button => button.disabled)), Array(7).fill(true));
    // Keys reach nothing any more, nor do the buttons.
    await page.keyboard.type('n1');
    await page.click('#command-keys button:text("N")', { force: true });
    assert.equal(difference(await screenRgb(page), before), null);
    // Starting again gives a new, empty catalogue.
    await page.click('#restart');
    await settled(page);
    assert.equal(await page.isVisible('#ended'), false);
    assert.equal(difference(await screenRgb(page), runNative(Buffer.alloc(0)).rgb), null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('each event crosses into the program once, whatever it carries', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await page.evaluate(() => {
      window.calls = [];
      for (const name of Object.keys(window.Module).filter(name => name.startsWith('_catalogue'))) {
        const call = window.Module[name];
        window.Module[name] = (...args) => {
          window.calls.push(name.slice('_catalogue_'.length));
          return call(...args);
        };
      }
    });
    const callsFor = async act => {
      await page.evaluate(() => { window.calls = []; });
      await act();
      await settled(page);
      return page.evaluate(() => window.calls);
    };
    assert.deepEqual(await callsFor(() => page.keyboard.press('n')), ['keydown', 'text']);
    assert.deepEqual(await callsFor(() => page.keyboard.press('Enter')), ['keydown']);
    assert.deepEqual(await callsFor(() => page.keyboard.press('F10')), ['keydown']);
    // Text of any length: one call, the program's queue takes it all.
    assert.deepEqual(await callsFor(() => page.keyboard.insertText('ж'.repeat(5000))), ['text']);
    assert.deepEqual(await callsFor(() => page.click('#command-keys button:text("Q")')), ['key']);
    const steps = [type('n'), press('Enter'), press('F10'), type('ж'.repeat(5000)), type('Q')];
    assert.equal(difference(await screenRgb(page), runNative(sessionCodes(steps)).rgb), null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page stops the browser acting on the program\'s keys, not on its shortcuts', async () => {
  const { context, page } = await openProgram(web.browser, web.server.url);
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
    // Tab is the browser's: it moves the focus.
    assert.deepEqual(kept, {
      Enter: false, Backspace: false, Tab: true, Escape: false, F5: false, ArrowUp: false,
      Delete: false, a: true, Shift: true, b: true, ArrowDown: true,
    });
  } finally {
    await context.close();
  }
});

test('Alt+Enter puts the screen alone on the display and back, and gives the program nothing',
     async () => {
  const { context, page } = await openProgram(web.browser, web.server.url);
  try {
    await typeSession(page, [type('n'), type('1')]);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await typeSession(page, [type('2')]);
    assert.equal(difference(await screenRgb(page), runNative(sessionCodes([type('n12')])).rgb),
                 null);
  } finally {
    await context.close();
  }
});

test('opened from a disk, the page runs the program as from a server', async () => {
  const steps = [type('n'), ...fields(['5', 'Чай', '1', '2', 'Завод', '3']), type('s')];
  const { context, page, errors } = await openProgram(web.browser, pageFileUrl);
  try {
    await typeSession(page, steps);
    const native = runNative(sessionCodes(steps));
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.deepEqual(await downloadSaved(page), native.data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page is one file: nothing else is fetched, the icon inside it', async () => {
  const context = await web.browser.newContext();
  try {
    const page = await context.newPage();
    const fetched = [];
    page.on('request', request => fetched.push(request.url()));
    await page.goto(web.server.url);
    await settled(page);
    assert.deepEqual(fetched.filter(url => !url.startsWith('data:')), [web.server.url]);
    const icon = await page.evaluate(async () => {
      const image = new Image();
      image.src = document.querySelector('link[rel="icon"]').href;
      await image.decode();
      return [image.src.slice(0, 18), image.naturalWidth, image.naturalHeight];
    });
    assert.deepEqual(icon, ['data:image/svg+xml', 256, 256]);
  } finally {
    await context.close();
  }
});

test('a page that cannot start says why in words', async () => {
  for (const [what, breakIt, said] of [
    ['no WebAssembly', () => { delete window.WebAssembly; }, /cannot start.*WebAssembly/],
    ['a program that does not load', () => {
      WebAssembly.Module = function () { throw new Error('damaged'); };
      WebAssembly.compile = WebAssembly.instantiate = () => Promise.reject(new Error('damaged'));
    }, /cannot start.*failed to load.*damaged/],
  ]) {
    const context = await web.browser.newContext({ viewport: { width: 700, height: 500 } });
    try {
      const page = await context.newPage();
      await page.addInitScript(breakIt);
      await page.goto(pageFileUrl);
      await page.waitForFunction(() => document.getElementById('state').classList.contains('failed'));
      assert.match(await page.textContent('#state'), said, what);
      // In sight on a narrow screen too, with no black screen above it.
      const box = await page.locator('#state').boundingBox();
      assert.ok(box && box.y + box.height <= 400, `${what}: the words at ${JSON.stringify(box)}`);
    } finally {
      await context.close();
    }
  }
});

// How the canvas shows the screen in a viewport: its size in CSS pixels, its
// backing store, where it lies, how far the page scrolls sideways, and how
// many screen pixels show their own colour at the centre of where they are
// drawn.
async function shownScreen(page, expected) {
  return page.evaluate(expectedBase64 => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const stage = document.getElementById('stage').getBoundingClientRect();
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const screen = Uint8Array.from(atob(expectedBase64), c => c.charCodeAt(0));
    let centresRight = 0;
    let blended = 0;
    for (let y = 0; y < 480; ++y)
      for (let x = 0; x < 640; ++x) {
        const cx = Math.floor((x + 0.5) * canvas.width / 640);
        const cy = Math.floor((y + 0.5) * canvas.height / 480);
        const at = (cy * canvas.width + cx) * 4;
        const want = (y * 640 + x) * 3;
        if (rgba[at] === screen[want] && rgba[at + 1] === screen[want + 1] &&
            rgba[at + 2] === screen[want + 2])
          ++centresRight;
      }
    const palette = new Set();
    for (let i = 0; i < screen.length; i += 3)
      palette.add((screen[i] << 16) | (screen[i + 1] << 8) | screen[i + 2]);
    for (let i = 0; i < rgba.length; i += 4)
      if (!palette.has((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]))
        ++blended;
    return { box: { x: box.x, y: box.y, width: box.width, height: box.height },
             stage: { width: stage.width, height: stage.height },
             backing: { width: canvas.width, height: canvas.height },
             ratio: devicePixelRatio, viewportWidth: innerWidth, viewportHeight: innerHeight,
             scrollWidth: document.documentElement.scrollWidth,
             centresRight, blended, pixels: canvas.width * canvas.height };
  }, expected.pixels.toString('base64'));
}

test('the canvas fits any viewport, sharp, with the screen\'s proportions', async () => {
  const steps = [type('n'), ...fields(['1', 'Молоко', '12', '+4', 'Завод', '5'])];
  const native = runNative(sessionCodes(steps)).rgb;
  // Viewport, device pixels per CSS pixel, touch.
  for (const [viewport, ratio, device] of [[{ width: 1000, height: 488 }, 1, {}],
                                           [{ width: 1000, height: 484 }, 2, {}],
                                           [{ width: 1200, height: 800 }, 1.25, {}],
                                           [{ width: 1700, height: 1100 }, 1, {}],
                                           [{ width: 500, height: 700 }, 1, {}],
                                           [{ width: 600, height: 300 }, 1, {}],
                                           [{ width: 844, height: 390 }, 3, phone[2]],
                                           phone]) {
    const where = `at ${viewport.width} x ${viewport.height}, ${ratio} device pixels a pixel`;
    const { context, page } = await openProgram(web.browser, web.server.url, viewport, ratio, device);
    try {
      await typeSession(page, steps);
      const shown = await shownScreen(page, native);
      const { box, backing } = shown;
      // One canvas pixel on each device pixel, the proportions kept.
      assert.ok(Math.round(box.width * ratio) === backing.width &&
                Math.round(box.height * ratio) === backing.height,
                `${backing.width} x ${backing.height} for ${box.width} x ${box.height} ${where}`);
      assert.ok(Math.abs(backing.width * 3 - backing.height * 4) <= 4, `proportions ${where}`);
      // Inside the viewport, as large as the stage allows with the focus
      // ring's room round it (4 pixels, a device pixel more when rounded),
      // no sideways scrolling.
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= shown.viewportWidth + 0.01 &&
                box.y + box.height <= shown.viewportHeight + 0.01, `inside ${where}`);
      const room = 2 * Math.ceil(4 * ratio) / ratio;
      assert.ok(shown.stage.width - room - box.width < 1 || shown.stage.height - room - box.height < 1,
                `the largest that fits ${where}`);
      assert.ok(shown.scrollWidth <= shown.viewportWidth, `no sideways scrolling ${where}`);
      // Sharp: every screen pixel's own colour where it is drawn; at a whole
      // multiple nothing but the palette, else at most the soft edges of
      // pixels enlarged to the next whole multiple. Smaller than the screen
      // it is smoothed down.
      if (backing.width >= 640)
        assert.ok(shown.centresRight >= 0.99 * 640 * 480, `${shown.centresRight} centres ${where}`);
      if (Number.isInteger(backing.width / 640) && backing.width / 640 === backing.height / 480)
        assert.equal(difference(await screenRgb(page), native), null, where);
      else
        assert.ok(shown.blended > 0 && shown.blended < 0.25 * shown.pixels,
                  `${shown.blended} of ${shown.pixels} pixels blended ${where}`);
    } finally {
      await context.close();
    }
  }
});

test('a waiting page runs nothing and repaints only a changed picture', async () => {
  const { context, page } = await openProgram(web.browser, web.server.url);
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
      // The rectangle each put gives the canvas.
      window.puts = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...rect) {
        window.puts.push(rect.length === 4 ? rect : [0, 0, image.width, image.height]);
        return put.call(this, image, x, y, ...rect);
      };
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
    // A letter typed changes its cell and the cursor's: only they are put.
    await typeSession(page, [type('7')]);
    const [, , across, down] = (await page.evaluate(() => window.puts)).at(-1);
    assert.ok(across <= 24 && down <= 16, `a letter typed put ${across} x ${down} pixels`);
  } finally {
    await context.close();
  }
});

test('a picture drawn piece by piece is the picture drawn whole, at any size', async () => {
  const steps = [type('n'), ...fields(['1', 'Молоко', '12', '+4', 'Завод', '5']),
                 type('n'), ...fields(['2', 'Apple pie', '10', '5', 'Farm', '-2']),
                 type('q'), type('d'), ...fields(['1']), type('z')];
  // Enlarged and smoothed down, smoothed down, block for block.
  for (const viewport of [{ width: 1100, height: 700 }, { width: 500, height: 700 },
                          { width: 1560, height: 968 }]) {
    const { context, page } = await openProgram(web.browser, web.server.url, viewport);
    try {
      await typeSession(page, steps);
      const pieces = await canvasRgb(page);
      // A new size and back: the canvas is drawn again, whole.
      for (const size of [{ width: viewport.width - 50, height: viewport.height }, viewport]) {
        await page.setViewportSize(size);
        for (let frame = 0; frame < 2; ++frame)
          await page.evaluate(() => new Promise(go => requestAnimationFrame(() => setTimeout(go))));
      }
      const whole = await canvasRgb(page);
      assert.equal(whole.width, pieces.width, 'back at the same size');
      assert.equal(difference(pieces, whole), null,
                   `${pieces.width} x ${pieces.height} at ${viewport.width} x ${viewport.height}`);
    } finally {
      await context.close();
    }
  }
});

// Whether closing the page asks first (the browser's beforeunload dialog).
async function asksBeforeLeaving(page) {
  let asked = false;
  page.on('dialog', dialog => {
    asked ||= dialog.type() === 'beforeunload';
    dialog.accept();
  });
  const closed = page.waitForEvent('close');
  await page.close({ runBeforeUnload: true });
  await closed;
  return asked;
}

test('leaving asks first while the table is not in a downloaded data.dat', async () => {
  const entry = [type('n'), ...fields(['1', 'Сыр', '5', '6', 'Завод', '8'])];
  // What is done before leaving: steps, then whether to download the save.
  for (const [what, steps, download, asks] of [
    ['a fresh page (a key the program ignores)', [type('z')], false, false],
    ['an entry added', entry, false, true],
    ['saved, not downloaded', [...entry, type('s')], false, true],
    ['saved and downloaded', [...entry, type('s')], true, false],
    ['changed after the download', [...entry, type('s'), 'download', type('q')], false, false],
    ['added to after the download', [...entry, type('s'), 'download', ...entry], false, true],
    ['the program left without a save', [...entry, type('x')], false, false],
  ]) {
    const { context, page } = await openProgram(web.browser, web.server.url);
    try {
      for (const step of steps)
        if (step === 'download') await downloadSaved(page);
        else await typeSession(page, [step]);
      if (download)
        await downloadSaved(page);
      assert.equal(await asksBeforeLeaving(page), asks, what);
    } finally {
      await context.close();
    }
  }
});
