// What a screen reader finds on the page: the canvas as an image with a
// label, each prompt and message announced, the text being typed in the
// focused field, and the table as an HTML table with the rows drawn.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openProgram, pageAndBrowser, settled } from './support.mjs';

const web = pageAndBrowser();

async function typeKeys(page, keys) {
  for (const key of keys)
    if (key === '\r') await page.keyboard.press('Enter');
    else await page.keyboard.insertText(key);
  await settled(page);
}

const tree = page => page.locator('body').ariaSnapshot();

test('the prompts, the typed text and the table reach the accessibility tree', async () => {
  const { context, page, errors } = await openProgram(web.browser, web.server.url);
  try {
    assert.match(await tree(page), /img "The catalogue's screen/);
    assert.equal(await page.getAttribute('#spoken', 'aria-live'), 'polite');

    await typeKeys(page, ['n']);
    assert.match(await tree(page), /paragraph: "Enter num:"/);
    await typeKeys(page, ['7', '\r', 'Хлеб']);
    let snapshot = await tree(page);
    assert.match(snapshot, /paragraph: "Enter name:"/);
    assert.match(snapshot, /textbox "Enter name:": Хлеб/);

    await typeKeys(page, [' ржаной', '\r', '3дня', '\r', '\r', 'Пекарня', '\r', '+5', '\r']);
    snapshot = await tree(page);
    assert.match(snapshot, /row "7 Хлеб ржаной 3дня Пекарня \+5"/);
    assert.doesNotMatch(snapshot, /paragraph: "Enter/, 'no prompt once the entry is added');

    // A second entry sorted before the first: the rows as drawn.
    await typeKeys(page, ['n', '2', '\r', 'Батон', '\r', '\r', '\r', '\r', '\r', 'q']);
    const rows = await page.$$eval('#table-rows tr', trs => trs.map(
      tr => Array.from(tr.cells, cell => cell.textContent)));
    assert.deepEqual(rows, [['2', 'Батон', '', '', '', ''],
                            ['7', 'Хлеб ржаной', '3дня', '', 'Пекарня', '+5']]);
    // The headings are the screen's.
    assert.deepEqual(await page.$$eval('#table th', ths => ths.map(th => th.textContent)),
                     ['Num', 'Name', 'Godn', 'Garant', 'Proiz', 'Temperature']);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
