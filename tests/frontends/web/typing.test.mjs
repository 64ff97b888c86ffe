// Text that reaches the page in other ways than a desktop keyboard's key
// presses: a phone's touch screen and on-screen keyboard, the command
// buttons, long insertions (an input method, dictation, a paste). Each
// character becomes the same code page 866 byte the C library's iconv gives.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { assertSameAsNative, difference, downloadSaved, iconvCp866, iconvFromCp866, openProgram, pageAndBrowser,
         phone, runNative, screenRgb, settled, storedJournal } from './support.mjs';

const web = pageAndBrowser();


// What an on-screen keyboard sends for a key that has no key event of its
// own (Android's keyboards send key code 229 and then the input event).
async function onScreenKey(page, inputType) {
  await page.evaluate(type => {
    const field = document.activeElement;
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229,
                                                       bubbles: true }));
    field.dispatchEvent(new InputEvent('beforeinput', { inputType: type, bubbles: true,
                                                        cancelable: true }));
  }, inputType);
}

test('on a phone a tap opens the keyboard, and its typing and the buttons reach the program',
     async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...phone);
  try {
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    assert.deepEqual(await page.evaluate(() => {
      const field = document.getElementById('keys');
      return [field.getAttribute('autocapitalize'), field.getAttribute('autocorrect'), field.spellcheck];
    }), ['off', 'off', false]);
    assert.equal(await page.isVisible('#hint'), true);
    assert.match(await page.textContent('#hint'), /Tap the screen to type/);

    // N from its button, which leaves the focus (and the keyboard) in the field.
    await page.tap('#command-keys button:text("N")');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    await page.keyboard.insertText('12');
    await onScreenKey(page, 'deleteContentBackward');
    await onScreenKey(page, 'insertLineBreak');
    await page.keyboard.insertText('Хлеб ржаноой');
    await onScreenKey(page, 'deleteContentBackward');
    await onScreenKey(page, 'deleteContentBackward');
    await page.keyboard.insertText('й');
    await page.keyboard.press('Enter');  // on-screen keyboards send Enter as a key
    for (const field of ['ёЁ', '30', 'Пекарня', '+4']) {
      await page.keyboard.insertText(field);
      await onScreenKey(page, 'insertParagraph');
    }
    await page.tap('#command-keys button:text("S")');
    await settled(page);

    const codes = Buffer.concat([Buffer.from('N12\b\r'), iconvCp866('Хлеб ржаноой'),
                                 Buffer.from('\b\b'), iconvCp866('й\rёЁ\r30\rПекарня\r+4\rS')]);
    const native = runNative(codes);
    assert.ok(native.data, 'the native program saved data.dat');
    assert.deepEqual(await downloadSaved(page), native.data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('one long insertion reaches the program whole and in order, a NUL in it or not', async () => {
  // N, then 180 characters in one insertion: the num line takes the first 30
  // and is then full, so the other 150 are read and dropped until Enter, which
  // ends the line; the name line then takes the next insertion. A NUL among
  // the characters is no character and is left out.
  const characters = ['Сыр Российский 45% жирности, ё', 'abcdefghijklmnopqrstuvwxyz0123',
                      'Ёлка №5 ░▒▓ │┤╡ ║╗╝ ЄєЇїЎў°∙·√', 'ПРОИЗВОДИТЕЛЬ ООО Ромашка 2026',
                      'температура от +2 до +6 °C, ok', '────────────────────────────xy'].join('');
  assert.equal(Array.from(characters).length, 180);
  const name = 'Чай';
  const codes = Buffer.concat([Buffer.from('n'), iconvCp866(characters), Buffer.from('\r'),
                               iconvCp866(name)]);
  const native = runNative(codes).rgb;
  const halves = [Array.from(characters).slice(0, 90).join(''),
                  Array.from(characters).slice(90).join('')];
  for (const inserted of [characters, halves.join('\0')]) {
    const what = inserted.includes('\0') ? 'with a NUL' : 'without a NUL';
    const { context, page, errors } = await openProgram(web.browser, web.server.url);
    try {
      await page.keyboard.insertText('n');
      await page.keyboard.insertText(inserted);
      await page.keyboard.press('Enter');
      await page.keyboard.insertText(name);
      await settled(page);
      assert.equal(difference(await screenRgb(page), native), null, what);
      // Every character reached the program, the dropped ones too.
      assert.deepEqual((await storedJournal(page)).codes, codes, what);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  }
});

test('a megabyte inserted at once reaches the program whole, the keys typed after it behind it',
     async () => {
  // N, one insertion of 1,000,107 characters into the num line (the first 30
  // stay, the rest is read and dropped), then at once, while the program may
  // still be working through it, Enter and the other five fields, then S.
  const unit = 'Молоко 3,2% 1 л; Milk 1 l. ';
  const inserted = unit.repeat(Math.ceil(1000107 / unit.length)).slice(0, 1000107);
  const after = ['Сыр', '5', '6', 'Завод', '8'];
  const codes = Buffer.concat([Buffer.from('n'), iconvCp866(inserted), Buffer.from('\r'),
                               ...after.map(field => iconvCp866(field + '\r')), Buffer.from('s')]);
  const native = runNative(codes);
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await page.keyboard.insertText('n');
    await page.keyboard.insertText(inserted);
    await page.keyboard.press('Enter');
    for (const field of after) {
      await page.keyboard.insertText(field);
      await page.keyboard.press('Enter');
    }
    await page.keyboard.insertText('s');
    await settled(page);
    await assertSameAsNative(page, errors, codes, native);
  } finally {
    await context.close();
  }
});

test('many keys at once are read in slices, each presented once, with frames between them',
     async () => {
  // Three entries, then 12,000 sorts in one insertion: each redraws the
  // table, which keeps the program busy for many slices. Each sort puts the
  // rows in another order, so that a slice's picture differs from the one
  // before it (an unchanged picture is not drawn again).
  const steps = [['Сыр', '2', '1'], ['Apple', '3', '2'], ['Milk', '1', '3']].flatMap(
    ([name, godn, garant]) => ['n', '1', '\r', name, '\r', godn, '\r', garant, '\r', '4', '\r',
                               '5', '\r']);
  const sorts = 'qyf'.repeat(4000);
  const codes = Buffer.concat([...steps.map(step => iconvCp866(step)), Buffer.from(sorts)]);
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    for (const step of steps)
      if (step === '\r') await page.keyboard.press('Enter');
      else await page.keyboard.insertText(step);
    await settled(page);
    await page.evaluate(() => {
      // What the browser did meanwhile: its frames and the canvas's pictures.
      window.seen = [];
      const frame = () => {
        window.seen.push('frame');
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.seen.push('present');
        return put.apply(this, args);
      };
    });
    await page.keyboard.insertText(sorts);
    await settled(page);
    // From the insertion to its last present: frames now and then.
    const seen = await page.evaluate(() => window.seen.join(' ').replace(/( frame)+$/, ''));
    const presents = seen.split(' ').filter(what => what === 'present').length;
    assert.ok(presents >= 3 && presents < 300, `${presents} presents: ${seen}`);
    assert.doesNotMatch(seen, /present present/, 'a frame between two slices');
    assert.deepEqual((await storedJournal(page)).codes, codes);
    assert.equal(difference(await screenRgb(page), runNative(codes).rgb), null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('an input method\'s word reaches the program once, when it is committed', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    await page.keyboard.insertText('n');
    const cdp = await context.newCDPSession(page);
    for (const text of ['п', 'пр', 'при'])
      await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length,
                                                  selectionEnd: text.length });
    await cdp.send('Input.insertText', { text: 'привет' });
    await settled(page);
    assert.equal(await page.inputValue('#keys'), 'привет');
    const codes = Buffer.concat([Buffer.from('n'), iconvCp866('привет')]);
    assert.equal(difference(await screenRgb(page), runNative(codes).rgb), null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('every character of code page 866 becomes the byte iconv gives it', async () => {
  // All printable bytes, as iconv decodes them, typed into the name fields
  // of entries, 29 (the field's size) at a time; data.dat holds the bytes.
  const bytes = [];
  for (let byte = 0x20; byte <= 0xff; ++byte)
    if (byte !== 0x7f)
      bytes.push(byte);
  const characters = Array.from(iconvFromCp866(bytes));
  assert.equal(characters.length, bytes.length);
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    const codes = [];
    for (let at = 0; at < bytes.length; at += 29) {
      await page.keyboard.insertText('n1');
      await page.keyboard.press('Enter');
      await page.keyboard.insertText(characters.slice(at, at + 29).join(''));
      for (let i = 0; i < 5; ++i)
        await page.keyboard.press('Enter');
      codes.push(...Buffer.from('n1\r'), ...bytes.slice(at, at + 29), ...Buffer.from('\r\r\r\r\r'));
    }
    await page.keyboard.insertText('s');
    await settled(page);
    codes.push(...Buffer.from('s'));
    assert.deepEqual(await downloadSaved(page), runNative(Buffer.from(codes)).data);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
