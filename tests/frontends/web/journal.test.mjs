// The page's journal: the keys the program read, kept in the browser's
// storage, and a session brought back from it as --resume brings back the
// window's: the same screen and table as the session it came from, its saves
// writing nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { difference, downloadSaved, openProgram, pageAndBrowser, runNative, screenRgb,
         sessionCodes, settled, storedJournal, typeSession } from './support.mjs';

const web = pageAndBrowser();

const type = text => ({ type: text });
const press = key => ({ press: key });
const entry = (num, name) => [type('n'), ...[num, name, '5', '6', 'Завод', '8']
  .flatMap(field => [type(field), press('Enter')])];
const bringBack = '#bring-back:not([hidden])';

// Reloads the page (saying yes to leaving it) and waits for its program.
async function reload(page, act = () => page.reload()) {
  page.once('dialog', dialog => dialog.accept());
  await Promise.all([page.waitForEvent('load'), act()]);
  await settled(page);
}

test('a page brings back the last session until its program reads a key', async () => {
  // A session of two entries and a save, the page closed without X.
  const first = [...entry('1', 'Сыр'), type('s'), ...entry('2', 'Чай'), type('q')];
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    assert.equal(await page.isVisible('#bring-back'), false, 'nothing to bring back at first');
    await typeSession(page, first);
    assert.deepEqual(await storedJournal(page), { entries: 2, ended: false,
                                                  codes: sessionCodes(first) });
    await reload(page);
    // Offered; the first screen is the program's own.
    await page.waitForSelector(bringBack);
    assert.equal(await page.textContent('#bring-back'), 'Bring back the last session (2 entries)');
    assert.equal(difference(await screenRgb(page), runNative(Buffer.alloc(0)).rgb), null);
    // A key the program reads takes the offer away; this session, which has
    // no entries, leaves the one before it to be offered next time.
    await typeSession(page, [type('z')]);
    assert.equal(await page.isVisible('#bring-back'), false);
    await reload(page);
    await page.waitForSelector(bringBack);
    assert.equal(await page.textContent('#bring-back'), 'Bring back the last session (2 entries)');

    // Brought back: painted once, at the end; the replayed S saved nothing.
    await page.evaluate(() => {
      window.presents = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        ++window.presents;
        return put.apply(this, args);
      };
    });
    await page.click('#bring-back');
    await settled(page);
    assert.equal(await page.evaluate(() => window.presents), 1);
    assert.equal(await page.isVisible('#bring-back'), false);
    assert.equal(await page.isVisible('#download'), false, 'the replayed S saved nothing');
    const native = runNative(sessionCodes(first));
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    // The session goes on from there; its journal starts with those keys.
    const more = [...entry('3', 'Мёд'), type('s')];
    await typeSession(page, more);
    const all = sessionCodes([...first, ...more]);
    assert.deepEqual((await storedJournal(page)).codes, all);
    assert.deepEqual(await downloadSaved(page), runNative(all).data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('after X the session is brought back up to the X, or started again', async () => {
  const steps = [...entry('1', 'Хлеб'), type('s'), ...entry('2', 'Tea'), type('y')];
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await typeSession(page, [...steps, type('X')]);
    await page.waitForSelector('#ended', { state: 'visible' });
    assert.deepEqual(await storedJournal(page), { entries: 2, ended: true,
                                                  codes: sessionCodes([...steps, type('X')]) });
    assert.equal(await page.textContent(`#ended ${bringBack}`),
                 'Bring back the last session (2 entries)');
    await reload(page, () => page.click('#bring-back'));
    await page.waitForFunction(() => localStorage.getItem('catalogue.journal') !== null);
    await settled(page);
    const native = runNative(sessionCodes(steps));
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.equal(await page.isVisible('#ended'), false);
    assert.equal(await page.isVisible('#download'), false, 'the replayed S saved nothing');
    // Not the X: the program runs on.
    await typeSession(page, [type('s')]);
    assert.deepEqual(await downloadSaved(page), runNative(sessionCodes([...steps, type('s')])).data);

    // X again, then Start again: an empty catalogue, the session offered.
    await typeSession(page, [type('x')]);
    await page.waitForSelector('#ended', { state: 'visible' });
    await reload(page, () => page.click('#restart'));
    assert.equal(difference(await screenRgb(page), runNative(Buffer.alloc(0)).rgb), null);
    await page.waitForSelector(bringBack);
    assert.equal(await page.textContent('#bring-back'), 'Bring back the last session (2 entries)');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('storage that is full or refused is said once, and the program goes on', async () => {
  for (const [what, breakIt, said] of [
    ['full', () => {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    }, /^Cannot keep the journal \(the browser's storage is full\)$/],
    ['refused', () => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    }, /^Cannot keep the journal \(the browser refuses its storage: Access is denied/],
  ]) {
    const context = await web.browser.newContext({ viewport: { width: 1000, height: 480 } });
    try {
      const page = await context.newPage();
      await page.addInitScript(breakIt);
      await page.goto(web.server.url);
      await settled(page);
      const steps = [...entry('1', 'Сыр'), ...entry('2', 'Чай'), type('s')];
      await typeSession(page, steps);
      assert.match(await page.textContent('#storage'), said, what);
      assert.equal(await page.isVisible('#storage'), true, what);
      assert.equal(await page.locator('#panel p', { hasText: 'Cannot keep' }).count(), 1, what);
      const native = runNative(sessionCodes(steps));
      assert.equal(difference(await screenRgb(page), native.rgb), null, what);
      assert.deepEqual(await downloadSaved(page), native.data, what);
    } finally {
      await context.close();
    }
  }
});
