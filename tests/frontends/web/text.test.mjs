// Text in and out of the page: the table copied and downloaded in its text
// form, text pasted and dropped and spreadsheets opened typed as entries,
// and the command keys of a non-Latin layout. Each against the native
// program: its --export for the same keys, its --import of the same text.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { assertSameAsNative, difference, downloadSaved, iconvCp866, openProgram, pageAndBrowser, runNative,
         screenRgb, sessionCodes, settled, storedJournal, typeSession } from './support.mjs';

const web = pageAndBrowser();

const type = text => ({ type: text });
const press = key => ({ press: key });
const entry = (...values) => [type('n'), ...values.flatMap(field => [type(field), press('Enter')])];
const two = [...entry('1', 'Сыр Российский', '5', '6', 'Завод', '+8'),
             ...entry('2', 'Apple pie', '10', '5', 'Farm', '-2'), type('q')];

async function openWithClipboard() {
  const opened = await openProgram(web.browser, web.server.url);
  await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'],
                                        { origin: web.server.url });
  return opened;
}
const clipboard = page => page.evaluate(() => navigator.clipboard.readText());
const message = page => page.textContent('#message');

test('the table is copied by Ctrl+C and by its button, and downloaded, as --export writes it',
     async () => {
  const native = runNative(sessionCodes(two));
  const exported = native.exported.toString('utf8');
  assert.match(exported, /^Num\tName\tGodn\tGarant\tProiz\tTemperature\n2\tApple pie/);
  const { context, page, errors } = await openWithClipboard();
  try {
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await typeSession(page, two);
    await page.keyboard.press('Control+c');
    await settled(page);
    assert.equal(await clipboard(page), exported);
    assert.equal(await message(page), 'Copied 2 entries');
    // Ctrl+C gave the program nothing.
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.deepEqual((await storedJournal(page)).codes, sessionCodes(two));
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    assert.equal(await clipboard(page), exported);
    // The download starts with a byte-order mark, by which spreadsheets know
    // UTF-8; the copies have none.
    const bom = Buffer.from([0xef, 0xbb, 0xbf]);
    assert.deepEqual(await downloadSaved(page, '#download-tsv', 'catalogue.tsv'),
                     Buffer.concat([bom, native.exported]));
    // The message goes with the next key, as the program's do.
    await typeSession(page, [type('z')]);
    assert.equal(await page.isVisible('#message'), false);
    // After X the download still gives the table as it was.
    await typeSession(page, [type('x')]);
    assert.deepEqual(await downloadSaved(page, '#download-tsv', 'catalogue.tsv'),
                     Buffer.concat([bom, runNative(sessionCodes([...two, type('z'), type('x')])).exported]));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// CSV with ';' and quotes, as a Russian spreadsheet writes it, a heading, a
// dash code page 866 has not (it becomes ?) and letters it has without
// their accents.
const csv = 'Num;Name;Godn;Garant;Proiz;Temperature\r\n' +
            '3;"Хлеб ""Бородинский""";2д;—;Пекарня;+20\r\n4;Crème brûlée;5;;"Café; Paris";+4\r\n';

test('a paste (Ctrl+V) types its rows as entries, or its first line into the field asked for',
     async () => {
  const { context, page, errors } = await openWithClipboard();
  try {
    await page.evaluate(text => navigator.clipboard.writeText(text), csv);
    await page.keyboard.press('Control+v');
    await settled(page);
    assert.equal(await message(page), 'Pasted 2 entries; 1 character not in code page 866 became ?');
    // Into the name of an entry typed by hand: the first line's first 30
    // characters, no Enter; the rest by hand.
    await typeSession(page, [type('n'), type('7'), press('Enter')]);
    await page.keyboard.press('Control+v');
    await typeSession(page, [...Array(5).fill(press('Enter')), type('s')]);
    const native = runNative(Buffer.concat([Buffer.from('n7\r'), Buffer.from(csv.slice(0, 30)),
                                            Buffer.from('\r'.repeat(5) + 's')]), csv);
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.deepEqual(await downloadSaved(page), native.data);
    // The journal holds the keys the paste typed, not Ctrl+V.
    assert.ok(!(await storedJournal(page)).codes.includes(22));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A drop of `what` ({ text } or { file: [name, contents] }) on the page.
async function drop(page, what) {
  await page.evaluate(([text, file]) => {
    const dropped = new DataTransfer();
    if (file)
      dropped.items.add(new File([file[1]], file[0], { type: 'text/csv' }));
    else
      dropped.setData('text/plain', text);
    document.getElementById('panel').dispatchEvent(new DragEvent('drop', {
      dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, [what.text, what.file]);
  // The file is read asynchronously; its keys then come.
  await page.waitForFunction(() => document.getElementById('message').textContent !== '');
  await settled(page);
}

test('a text or a spreadsheet dropped on the page, or opened, is typed as entries', async () => {
  const tsv = 'Num\tName\tGodn\tGarant\tProiz\tTemperature\n5\tЧай\t1\t2\tЗавод\t3\n';
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await drop(page, { text: tsv });
    assert.equal(await message(page), 'Pasted 1 entry');
    await drop(page, { file: ['prices.csv', csv] });
    assert.equal(await message(page), 'Pasted 2 entries; 1 character not in code page 866 became ?');
    await page.setInputFiles('#spreadsheet-file', { name: 'more.tsv', mimeType: 'text/plain',
                                                    buffer: Buffer.from(tsv) });
    await page.waitForFunction(() => document.getElementById('message').textContent === 'Pasted 1 entry');
    await settled(page);
    // While a prompt waits, a spreadsheet opened is not typed.
    await typeSession(page, [type('n'), type('8')]);
    await drop(page, { file: ['late.tsv', tsv] });
    assert.equal(await message(page), 'Finish the entry first');
    await typeSession(page, [...Array(6).fill(press('Enter')), type('s')]);
    // The same rows in one TSV file for the native program.
    const rows = '5\tЧай\t1\t2\tЗавод\t3\n3\tХлеб "Бородинский"\t2д\t—\tПекарня\t+20\n' +
                 '4\tCrème brûlée\t5\t\tCafé; Paris\t+4\n5\tЧай\t1\t2\tЗавод\t3\n';
    const native = runNative(Buffer.from('n8' + '\r'.repeat(6) + 's'), rows);
    assert.equal(difference(await screenRgb(page), native.rgb), null);
    assert.deepEqual(await downloadSaved(page), native.data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A key of a Russian layout: its KeyboardEvent.key is the Cyrillic letter,
// its code the US place.
async function russianKey(page, cdp, letter, place) {
  const key = { key: letter, code: `Key${place}`, text: letter, unmodifiedText: letter,
                windowsVirtualKeyCode: place.charCodeAt(0) };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
}

test('on a Russian layout the command keys work, and the same keys type Cyrillic in a field',
     async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    const cdp = await context.newCDPSession(page);
    // т on N's key adds an entry; inside its prompts т, ы and ч are letters.
    await russianKey(page, cdp, 'т', 'N');
    await settled(page);
    assert.match(await page.textContent('#spoken'), /Enter num:/);
    for (const [letter, place] of [['т', 'N'], ['ы', 'S'], ['ч', 'X']])
      await russianKey(page, cdp, letter, place);
    for (let i = 0; i < 6; ++i)
      await page.keyboard.press('Enter');
    // ы on S's key saves; й on Q's sorts; а on F's sorts.
    await russianKey(page, cdp, 'й', 'Q');
    await russianKey(page, cdp, 'а', 'F');
    await russianKey(page, cdp, 'ы', 'S');
    await settled(page);
    const codes = Buffer.concat([Buffer.from('n'), iconvCp866('тыч'), Buffer.from('\r'.repeat(6)),
                                 Buffer.from('qfs')]);
    const native = runNative(codes);
    await assertSameAsNative(page, errors, codes, native);
  } finally {
    await context.close();
  }
});

// Characters code page 866 has (ё, №), has only without an accent (é),
// and has not (« € and a CJK one).
const others = 'éё№«€中';

test('typed and pasted, any character becomes the byte the native program\'s paste gives it',
     async () => {
  const { context, page, errors } = await openWithClipboard();
  try {
    // Typed into the name, pasted into the maker; at the menu é and a
    // Czech š (on its own key, 3) give nothing: š is no S, nothing is saved.
    await page.evaluate(text => navigator.clipboard.writeText(text), others);
    const cdp = await context.newCDPSession(page);
    for (const [letter, code] of [['é', 'Digit2'], ['š', 'Digit3']]) {
      const key = { key: letter, code, text: letter, unmodifiedText: letter };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    }
    await settled(page);
    assert.equal(await page.isVisible('#download'), false, 'nothing was saved');
    await typeSession(page, [type('n'), type('1'), press('Enter')]);
    for (const character of others)
      await page.keyboard.type(character);
    await page.keyboard.insertText('e\u0301');  // é as e and a combining accent, at once
    await typeSession(page, [press('Enter'), type('1'), press('Enter'), type('2'), press('Enter')]);
    await page.keyboard.press('Control+v');
    await typeSession(page, [press('Enter'), type('3'), press('Enter'), type('s')]);
    const native = runNative(Buffer.from('s'), `1\t${others}e\u0301\t1\t2\t${others}\t3\n`);
    assert.deepEqual(await downloadSaved(page), native.data);
    // In code page 866: e, ё, №, then "?" for each of the others.
    assert.ok(native.data.includes(Buffer.from([0x65, 0xf1, 0xfc, 0x3f, 0x3f, 0x3f])));
    assert.deepEqual((await storedJournal(page)).codes.subarray(0, 3), Buffer.from('n1\r'));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('printed, the page gives the table as text, every field, on one A4 page', async () => {
  // 35 entries, each field as long as it can be.
  const rows = Array.from({ length: 35 }, (_, i) => [String(i % 10), `Наименование товара ${i} длинное`,
    `${i}д`, `${i} месяцев`, `Завод ${i} Юг`, `+${i}`].join('\t')).join('\n') + '\n';
  const { context, page, errors } = await openWithClipboard();
  const dir = mkdtempSync(join(tmpdir(), 'catalogue-print-'));
  try {
    await page.evaluate(text => navigator.clipboard.writeText(text), rows);
    await page.keyboard.press('Control+v');
    await settled(page);
    const fields = await page.locator('#table-rows td').allTextContents();
    assert.equal(fields.length, 35 * 6);
    writeFileSync(join(dir, 'page.pdf'), await page.pdf({ format: 'A4' }));
    const info = spawnSync('pdfinfo', [join(dir, 'page.pdf')], { encoding: 'utf8' });
    assert.equal(info.error, undefined, `pdfinfo (Debian's poppler-utils) did not run: ${info.error}`);
    assert.match(info.stdout, /^Pages:\s+1$/m);
    assert.match(info.stdout, /^Page size:.* \(A4\)$/m);
    const text = spawnSync('pdftotext', ['-layout', join(dir, 'page.pdf'), '-'], { encoding: 'utf8' }).stdout;
    for (const field of ['Num', 'Temperature', ...fields.filter(field => field !== '')])
      assert.ok(text.includes(field), `"${field}" is not in the printed text`);
    assert.deepEqual(errors, []);
  } finally {
    rmSync(dir, { recursive: true, force: true });
    await context.close();
  }
});
