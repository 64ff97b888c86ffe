// Text that reaches the page in other ways than a desktop keyboard's key
// presses: a phone's touch screen and on-screen keyboard, the command
// buttons, long insertions (an input method, dictation, a paste). Each
// character becomes the same code page 866 byte the C library's iconv gives.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { difference, downloadSaved, iconvCp866, iconvFromCp866, openProgram, pageAndBrowser,
         phone, runNative, screenRgb, settled } from './support.mjs';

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

test('one long insertion arrives whole and in order, a NUL in it or not', async () => {
  // N, then 180 characters in one insertion: six fields of 30, each ended by
  // its thirtieth character. A NUL among them is no character and is left out.
  const fields = ['Сыр Российский 45% жирности, ё', 'abcdefghijklmnopqrstuvwxyz0123',
                  'Ёлка №5 ░▒▓ │┤╡ ║╗╝ ЄєЇїЎў°∙·√', 'ПРОИЗВОДИТЕЛЬ ООО Ромашка 2026',
                  'температура от +2 до +6 °C, ok', '────────────────────────────xy'];
  const characters = fields.join('');
  assert.equal(Array.from(characters).length, 180);
  const codes = Buffer.concat([Buffer.from('n'), iconvCp866(characters)]);
  const native = runNative(codes).rgb;
  const halves = [Array.from(characters).slice(0, 90).join(''),
                  Array.from(characters).slice(90).join('')];
  for (const inserted of [characters, halves.join('\0')]) {
    const { context, page, errors } = await openProgram(web.browser, web.server.url);
    try {
      await page.keyboard.insertText('n');
      await page.keyboard.insertText(inserted);
      await settled(page);
      assert.equal(difference(await screenRgb(page), native), null,
                   inserted.includes('\0') ? 'with a NUL' : 'without a NUL');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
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
