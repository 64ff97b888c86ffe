// The page for everyone: the keyboard alone reaches every control and comes
// back to the program; the checkers the web trusts (axe-core, the Nu HTML
// Checker) find nothing; a strict Content-Security-Policy holds; nothing
// shifts as the page loads; a phone shows the screen's text readable.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';
import { canvasRgb, openProgram, pageAndBrowser, pageDir, phone, settled, truecolourRgb,
         typeSession } from './support.mjs';

const web = pageAndBrowser();
const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));

const desktop = [{ width: 1366, height: 768 }, 1, {}];
// axe-core's check of the size of what is clicked or tapped (WCAG 2.2,
// 24 x 24 CSS pixels or room round it), which it leaves out unless asked.
const withTargetSize = builder => builder.options({ rules: { 'target-size': { enabled: true } } });
const type = text => ({ type: text });
const press = key => ({ press: key });

// What has the focus: the key field, or a control by its accessible name.
const focused = page => page.evaluate(() => {
  const element = document.activeElement;
  if (element?.id === 'keys')
    return 'keys';
  if (!element || element === document.body)
    return 'nothing';
  return element.getAttribute('aria-label') ?? element.textContent.trim();
});

const commandNames = ['N: add an entry', 'D: delete an entry', 'Q: sort by name', 'Y: sort by godn',
                      'F: sort by garant', 'S: save to data.dat', 'X: leave'];
// The page's own controls after them, as a fresh page has them.
const pageControls = ['Download as a spreadsheet', 'Open a spreadsheet…', 'Copy table', 'Licences'];
const tabOrder = [...commandNames, ...pageControls];

test('Tab and Shift+Tab go through the buttons in order and back into the key field', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    assert.equal(await focused(page), 'keys');
    const forwards = [];
    for (let i = 0; i < tabOrder.length; ++i) {
      await page.keyboard.press('Tab');
      forwards.push(await focused(page));
    }
    assert.deepEqual(forwards, tabOrder);
    const backwards = [];
    for (let i = 0; i < tabOrder.length; ++i) {
      await page.keyboard.press('Shift+Tab');
      backwards.push(await focused(page));
    }
    assert.deepEqual(backwards, [...tabOrder.slice(0, -1).reverse(), 'keys']);
    // Past the last control the focus leaves the page and comes back to the keys.
    await page.getByRole('link', { name: pageControls.at(-1) }).focus();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'keys');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Enter and Space work a focused button; other keys go to the program, the focus with them',
     async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    const ring = () => page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle);
    assert.equal(await ring(), 'solid', 'the screen is ringed while the keys go to it');
    await page.keyboard.press('Tab');  // N
    assert.equal(await ring(), 'none');
    await page.keyboard.press('Enter');
    await settled(page);
    assert.equal(await page.textContent('#spoken'), 'Enter num:', 'Enter on N added an entry');
    assert.equal(await focused(page), commandNames[0], 'the button keeps the focus');
    await typeSession(page, [type('7')]);
    assert.equal(await focused(page), 'keys', 'a typed key takes the focus back to the program');
    assert.equal(await page.inputValue('#keys'), '7');
    await typeSession(page, [press('Enter'), type('Tea'), press('Enter'), press('Enter'),
                             press('Enter'), press('Enter'), press('Enter')]);
    // From the keys backwards, past the page's end, to S.
    for (let i = 0; i < tabOrder.length && await focused(page) !== 'S: save to data.dat'; ++i)
      await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'S: save to data.dat');
    await page.keyboard.press(' ');
    await settled(page);
    assert.equal(await page.isVisible('#download'), true, 'Space on S saved the table');
    assert.equal(await page.locator('#table-rows tr').count(), 1);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the command buttons are named by what they do', async () => {
  const { context, page } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    for (const name of commandNames)
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
  } finally {
    await context.close();
  }
});

test('axe-core finds no violation, on a desktop and on a phone, before and after N', async () => {
  for (const [viewport, scale, device] of [desktop, phone]) {
    const { context, page } = await openProgram(web.browser, web.server.url, viewport, scale, device);
    try {
      // Then a save (its download link) and the program ended (Start again).
      for (const keys of [[], [type('n')], [...Array(6).fill(press('Enter')), type('s')],
                          [type('x')]]) {
        await typeSession(page, keys);
        const { violations } = await withTargetSize(new AxeBuilder({ page })).analyze();
        assert.deepEqual(violations.map(v => `${v.id}: ${v.nodes.map(n => n.target).join(' ')}`), [],
                         `${viewport.width} x ${viewport.height}, keys ${JSON.stringify(keys)}`);
      }
    } finally {
      await context.close();
    }
  }
});

test('the page carries the notices of what is compiled into it, at its top and behind a link',
     async () => {
  const notices = readFileSync(join(here, '..', '..', '..', 'frontends', 'web', 'licences.txt'), 'utf8');
  for (const holder of ['The catalogue developers', 'The Emscripten Authors', 'emmalloc',
                        'Rich Felker', 'Unicode, Inc.', 'MIT License'])
    assert.ok(notices.includes(holder), `licences.txt names ${holder}`);
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  // At the top, after only the character set (which must come in the first 1024 bytes).
  assert.ok(html.startsWith('<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
                            `<!--\n${notices}-->\n`), 'the comment at the top');
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    const fetched = [];
    page.on('request', request => fetched.push(request.url()));
    assert.equal(await page.isVisible('#licences'), false);
    await page.click('text=Licences');
    assert.equal(await page.isVisible('#licences'), true);
    assert.equal(await page.textContent('#licences pre'), notices);
    const { violations } = await withTargetSize(new AxeBuilder({ page })).analyze();
    assert.deepEqual(violations.map(v => v.id), []);
    await page.click('#licences >> text=Close');
    assert.equal(await page.isVisible('#licences'), false);
    assert.deepEqual(fetched, [], 'nothing fetched');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the Nu HTML Checker finds no error in index.html', () => {
  const jar = join(require.resolve('vnu-jar'), '..', 'build', 'dist', 'vnu.jar');
  const checked = spawnSync('java', ['-jar', jar, '--errors-only', '--format', 'text',
                                     join(pageDir, 'index.html')], { encoding: 'utf8' });
  assert.equal(checked.error, undefined, `java (Debian's default-jre-headless) did not run: ${checked.error}`);
  assert.equal(checked.status, 0, checked.stdout + checked.stderr);
  assert.match(checked.stdout + checked.stderr, /No errors found/);
});

test('a strict Content-Security-Policy is in force, and the program runs under it', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
    const directives = Object.fromEntries(policy.split(';').map(d => d.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values]));
    assert.deepEqual(directives['default-src'], ["'none'"]);
    assert.deepEqual(directives['base-uri'], ["'none'"]);
    assert.deepEqual(directives['form-action'], ["'none'"]);
    assert.deepEqual(directives['img-src'], ['data:']);
    assert.ok(directives['script-src'].every(s => /^'sha256-[A-Za-z0-9+/]+=*'$/.test(s) ||
                                                  s === "'wasm-unsafe-eval'"), policy);
    assert.ok(directives['style-src'].every(s => /^'sha256-[A-Za-z0-9+/]+=*'$/.test(s)), policy);

    await page.evaluate(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation',
                                event => window.violations.push(event.violatedDirective));
    });
    await typeSession(page, [type('n'), type('1'), press('Enter'), type('Чай'), press('Enter'),
                             press('Enter'), press('Enter'), press('Enter'), press('Enter'),
                             type('s')]);
    assert.equal(await page.locator('#table-rows tr').count(), 1);
    assert.equal(await page.isVisible('#download'), true);
    assert.deepEqual(await page.evaluate(() => window.violations), [], 'the page itself broke no rule');
    // And the policy holds: a script put in afterwards does not run.
    const ran = await page.evaluate(() => new Promise(done => {
      document.addEventListener('securitypolicyviolation', () => done(false), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.injected = true';
      document.body.append(script);
      setTimeout(() => done(window.injected === true), 500);
    }));
    assert.equal(ran, false, 'an inline script not in the policy ran');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('nothing shifts while the page loads, on a desktop and on a phone', async () => {
  for (const [viewport, scale, device] of [desktop, phone]) {
    const context = await web.browser.newContext({ viewport, deviceScaleFactor: scale, ...device });
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        window.shifted = 0;
        new PerformanceObserver(list => {
          for (const entry of list.getEntries())
            if (!entry.hadRecentInput)
              window.shifted += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(web.server.url);
      await settled(page);
      await page.waitForTimeout(500);  // the frames after the first
      const shifted = await page.evaluate(() => window.shifted);
      assert.ok(shifted <= 0.02, `layout shift ${shifted} at ${viewport.width} x ${viewport.height}`);
    } finally {
      await context.close();
    }
  }
});

test('a phone shows the prompt, the typed line and the table as readable text', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url, ...phone);
  try {
    await typeSession(page, [type('n'), type('7'), press('Enter'), type('Хлеб'), press('Enter'),
                             press('Enter'), press('Enter'), press('Enter'), press('Enter'),
                             type('n'), type('8'), press('Enter'), type('Чай')]);
    assert.equal(await page.textContent('#spoken'), 'Enter name:');
    assert.equal(await page.textContent('#typed'), 'Чай');
    assert.deepEqual(await page.locator('#table-rows tr').first().locator('td').allTextContents(),
                     ['7', 'Хлеб', '', '', '', '']);
    for (const selector of ['#spoken', '#typed', '#table-rows td']) {
      const element = page.locator(selector).first();
      assert.equal(await element.isVisible(), true, `${selector} is shown`);
      const size = await element.evaluate(e => parseFloat(getComputedStyle(e).fontSize));
      assert.ok(size >= 16, `${selector} is ${size} CSS pixels`);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
              'the text makes the page scroll sideways');
    const boxes = await page.locator('#command-keys button').evaluateAll(buttons =>
      buttons.map(b => b.getBoundingClientRect().toJSON()));
    for (const box of boxes)
      assert.ok(box.width >= 44 && box.height >= 44, `a button of ${box.width} x ${box.height}`);
    const [s, x] = boxes.slice(-2);
    assert.ok(x.top > s.bottom || x.left - s.right >= 16, 'X is not set apart from S');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a desktop shows the text only to screen readers', async () => {
  const { context, page } = await openProgram(web.browser, web.server.url, ...desktop);
  try {
    await typeSession(page, [type('n')]);
    const box = await page.locator('#mirror').boundingBox();
    assert.ok(box.width <= 1 && box.height <= 1, `the text takes ${box.width} x ${box.height}`);
    assert.equal(await page.textContent('#spoken'), 'Enter num:');
  } finally {
    await context.close();
  }
});

test('every control is large enough to hit: 44 pixels on a phone, 24 and apart on a desktop',
     async () => {
  for (const [[viewport, scale, device], least] of [[desktop, 24], [phone, 44]]) {
    const { context, page } = await openProgram(web.browser, web.server.url, viewport, scale, device);
    try {
      await typeSession(page, [type('n'), ...Array(6).fill(press('Enter')), type('s')]);
      await page.evaluate(() => { location.hash = 'licences'; });
      const boxes = await page.locator('#panel button:visible, #panel a[href]:visible')
        .evaluateAll(controls => controls.map(control => [control.textContent.trim(),
                                                          control.getBoundingClientRect().toJSON()]));
      assert.ok(boxes.length >= 13, `${boxes.length} controls`);
      for (const [name, box] of boxes)
        assert.ok(box.width >= least && box.height >= least,
                  `${name}: ${box.width} x ${box.height} at ${viewport.width} x ${viewport.height}`);
      // No two overlap.
      for (let i = 0; i < boxes.length; ++i)
        for (let j = i + 1; j < boxes.length; ++j) {
          const [a, b] = [boxes[i][1], boxes[j][1]];
          assert.ok(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top,
                    `${boxes[i][0]} and ${boxes[j][0]} overlap`);
        }
    } finally {
      await context.close();
    }
  }
});

test('the focus ring is drawn round the screen, none of its picture hidden', async () => {
  for (const [viewport, scale, device] of [phone, [{ width: 1024, height: 768 }, 1, {}], desktop]) {
    const where = `at ${viewport.width} x ${viewport.height}`;
    const { context, page } = await openProgram(web.browser, web.server.url, viewport, scale, device);
    try {
      await typeSession(page, [type('n')]);
      assert.equal(await focused(page), 'keys');
      const [box, stage, ring] = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const style = getComputedStyle(canvas);
        return [canvas.getBoundingClientRect().toJSON(),
                document.getElementById('stage').getBoundingClientRect().toJSON(),
                [style.outlineStyle, parseFloat(style.outlineWidth), parseFloat(style.outlineOffset)]];
      });
      assert.deepEqual(ring, ['solid', 3, 1], `the ring outside the canvas ${where}`);
      // The ring inside the stage, which clips, and the canvas inside the viewport.
      assert.ok(box.left - 4 >= stage.left - 0.01 && box.right + 4 <= stage.right + 0.01 &&
                box.top - 4 >= stage.top - 0.01 && box.bottom + 4 <= stage.bottom + 0.01,
                `the ring is cut by the stage ${where}`);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width &&
                box.bottom <= viewport.height, `the canvas leaves the viewport ${where}`);
      // Where the display shows the canvas, no pixel is the ring's colour
      // (#55ffff) where the canvas has another: the ring covers none of it.
      // (Not compared pixel for pixel: at 3 device pixels a CSS pixel the
      // canvas's box is 1/64 of a pixel off its backing, and the browser
      // resamples it.)
      const shown = await canvasRgb(page);
      const shot = truecolourRgb(await page.screenshot({ scale: 'device' }));
      const [left, top] = [Math.round(box.left * scale), Math.round(box.top * scale)];
      const there = Buffer.alloc(shown.pixels.length);
      for (let y = 0; y < shown.height; ++y)
        shot.pixels.copy(there, y * shown.width * 3, ((top + y) * shot.width + left) * 3,
                         ((top + y) * shot.width + left + shown.width) * 3);
      const ringColour = (p, i) => Math.abs(p[i] - 0x55) <= 24 && p[i + 1] >= 0xe0 && p[i + 2] >= 0xe0;
      let hidden = 0;
      for (let i = 0; i < there.length; i += 3)
        if (ringColour(there, i) && !ringColour(shown.pixels, i))
          ++hidden;
      assert.equal(hidden, 0, `${hidden} pixels of the canvas not shown ${where}`);
    } finally {
      await context.close();
    }
  }
});
