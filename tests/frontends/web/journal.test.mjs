// The page's journal: the keys the program read, kept in the browser's
// storage, and a session brought back from it as --resume brings back the
// window's: the same screen and table as the session it came from, its saves
// writing nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { difference, downloadSaved, openProgram, pageAndBrowser, runNative, screenRgb,
         sessionCodes, settled, storedJournal, storedJournals, typeSession } from './support.mjs';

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
    // The session brought back keeps its own journal beside the one it came from.
    await page.waitForFunction(() => Object.keys(localStorage).length === 2);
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
    const context = await web.browser.newContext({ viewport: { width: 1000, height: 488 } });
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

// Journals planted in the page's storage before it starts: [name, value].
async function plant(page, journals) {
  await page.evaluate(planted => {
    localStorage.clear();
    for (const [name, value] of planted)
      localStorage.setItem(name, value);
  }, journals);
}
const storedNames = async page => (await storedJournals(page)).map(journal => journal.name);

test('each tab keeps its own journal; ten are kept, and always the newest with entries', async () => {
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 488 } });
  try {
    // Two tabs at once: each journal holds its own tab's keys only.
    const [one, two] = [await context.newPage(), await context.newPage()];
    await one.goto(web.server.url);
    await settled(one);
    await two.goto(web.server.url);
    await settled(two);
    const first = entry('1', 'Сыр');
    const second = [...entry('2', 'Чай'), ...entry('3', 'Мёд')];
    await typeSession(one, first);
    await typeSession(two, second);
    await typeSession(one, [type('z')]);
    const journals = await storedJournals(two);
    assert.deepEqual(journals.map(journal => [journal.entries, journal.codes]),
                     [[2, sessionCodes(second)], [1, sessionCodes([...first, type('z')])]]);
    // A new tab offers the newest with entries.
    const three = await context.newPage();
    await three.goto(web.server.url);
    await settled(three);
    await three.waitForSelector(bringBack);
    assert.equal(await three.textContent('#bring-back'), 'Bring back the last session (2 entries)');

    // Twelve earlier sessions, only the oldest with entries: it is offered,
    // and kept with the eight newest once this session's journal is stored.
    const earlier = Array.from({ length: 12 }, (_, i) =>
      [`catalogue.journal.${1000 + i}.planted`, i === 0 ? '3,0;n' : '0,0;z']);
    await plant(three, earlier);
    await reload(three);
    await three.waitForSelector(bringBack);
    assert.equal(await three.textContent('#bring-back'), 'Bring back the last session (3 entries)');
    assert.equal((await storedNames(three)).length, 12, 'nothing removed before a key');
    await typeSession(three, [type('z')]);
    const kept = await storedNames(three);
    assert.equal(kept.length, 10);
    assert.deepEqual(kept.slice(1), [...earlier.slice(4).map(([name]) => name).reverse(),
                                     earlier[0][0]]);
  } finally {
    await context.close();
  }
});

test('near the storage quota an earlier session stays stored until this one is', async () => {
  // A 3.1 M-code journal of 12 entries and the storage filled up to it;
  // then, with room, an older journal without entries beside it as well,
  // which may go to make room.
  const large = ['catalogue.journal.2000.large', '12,0;' + 'z'.repeat(3_100_000)];
  const small = ['catalogue.journal.1000.small', '0,0;' + 'z'.repeat(200_000)];
  for (const [journals, said] of [
    [[large], 'Cannot keep the journal (the browser\'s storage is full); ' +
              'the last session\'s 12 entries are kept, not this one\'s'],
    [[large, small], null]]) {
    const context = await web.browser.newContext({ viewport: { width: 1000, height: 488 } });
    try {
      const page = await context.newPage();
      await page.goto(web.server.url);
      await settled(page);
      await plant(page, journals);
      const fillers = await page.evaluate(() => {
        let count = 0;
        for (let size = 1 << 22; size >= 4;) {
          try {
            localStorage.setItem(`filler.${count}`, 'x'.repeat(size));
            ++count;
          } catch {
            size >>= 1;
          }
        }
        return count;
      });
      await reload(page);
      await page.waitForSelector(bringBack);
      assert.equal(await page.textContent('#bring-back'), 'Bring back the last session (12 entries)');
      await typeSession(page, [type('n')]);
      assert.equal(await page.textContent('#spoken'), 'Enter num:', 'the program goes on');
      const stored = await storedJournals(page);
      const names = stored.map(journal => journal.name);
      assert.ok(names.includes(large[0]), 'the large journal is kept');
      assert.equal(stored.find(journal => journal.name === large[0]).codes.length, 3_100_000);
      assert.equal(await page.evaluate(() => Object.keys(localStorage)
        .filter(name => name.startsWith('filler.')).length), fillers, 'nothing else is touched');
      if (said) {
        assert.equal(await page.textContent('#storage'), said);
        assert.equal(names.length, 1, 'this session is not stored');
      } else {
        assert.equal(await page.isVisible('#storage'), false);
        assert.deepEqual(names.slice(1), [large[0]], 'the older one made room for this one');
        assert.deepEqual(stored[0].codes, Buffer.from('n'));
      }
    } finally {
      await context.close();
    }
  }
});
