// The sheet and the keys: the page rolls as the command line does, for
// every way of giving a command, and Copy puts the command line's sheets
// on the clipboard.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { base, cli, clipboard, context, copyText, firefox, open, presses, rolled, rolls, sheet, shown } from './support.mjs';

// ---- Rolls ------------------------------------------------------------------

describe('rolls equal the command line for the same seed', () => {
  const cases = [
    { seed: 1, dweomer: false, presses: ['s', 'S', 'Alt+S', 'click Surge'] },
    { seed: 42, dweomer: false, presses: ['click Surge', 's'] },
    { seed: 97, dweomer: false, presses: ['S', 'S', 'S'] },
    { seed: 4294967295, dweomer: false, presses: ['Alt+S'] },
    { seed: 0, dweomer: true, presses: ['d', 'D', 'Alt+D', 'click Dweomer'] },
    { seed: 7, dweomer: true, presses: ['click Dweomer', 'd', 'd', 'd', 'd'] },
    { seed: 123456789, dweomer: true, presses: ['D'] },
  ];
  for (const c of cases) {
    const query = `?seed=${c.seed}${c.dweomer ? '&dweomer' : ''}`;
    test(`${query}: start-up, then ${c.presses.join(', ')}`, async () => {
      const expected = rolls(['--seed', String(c.seed), '--count', String(c.presses.length + 1),
                              ...(c.dweomer ? ['--dweomer'] : [])]);
      const ctx = await context();
      try {
        const page = await open(ctx, query);
        assert.deepEqual(await sheet(page), expected[0], 'start-up');
        for (const [i, press] of c.presses.entries()) {
          await rolled(page, () => presses[press](page));
          assert.deepEqual(await sheet(page), expected[i + 1], `after ${press} (roll ${i + 2})`);
        }
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }

  test('keys that are no access key, and Ctrl+S, roll nothing', async () => {
    const expected = rolls(['--seed', '5', '--count', '2']);
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=5');
      const count = await shown(page);
      await page.keyboard.press('x');
      await page.keyboard.down('Control');
      await page.keyboard.press('s');
      await page.keyboard.up('Control');
      await page.keyboard.press('e');
      await new Promise(r => setTimeout(r, 300));
      assert.equal(await shown(page), count);
      assert.deepEqual(await sheet(page), expected[0]);
      await rolled(page, () => presses.s(page));
      assert.deepEqual(await sheet(page), expected[1]);
    } finally {
      await ctx.close();
    }
  });

  test('a Special line with items holds them with their CR LF, each on a line of its own', async () => {
    let seed = 0;
    while (rolls(['--seed', String(seed)])[0].special.split('\r\n').length < 3)
      ++seed;
    const ctx = await context();
    try {
      const page = await open(ctx, `?seed=${seed}`);
      const special = await page.$eval('#special', element => element.textContent);
      assert.equal(special, rolls(['--seed', String(seed)])[0].special);
      // Where each item's first letter stands: at the left edge, each below the last.
      const starts = await page.$eval('#special', element => {
        const text = element.firstChild;
        const box = element.getBoundingClientRect();
        const starts = [];
        let at = 0;
        for (const item of text.data.split('\r\n').slice(0, -1)) {
          const range = document.createRange();
          range.setStart(text, at);
          range.setEnd(text, at + 1);
          const letter = range.getBoundingClientRect();
          starts.push({ left: letter.left - box.left, top: letter.top });
          at += item.length + 2;
        }
        return starts;
      });
      assert.ok(starts.length >= 2);
      starts.forEach((start, i) => {
        assert.ok(start.left < 1, `item ${i + 1} starts a line`);
        assert.ok(i === 0 || start.top > starts[i - 1].top, `item ${i + 1} stands below item ${i}`);
      });
    } finally {
      await ctx.close();
    }
  });
});

describe('Copy', () => {
  for (const seed of [2, 97, 1000]) {
    test(`puts the command line's sheets, in CR LF form, on the clipboard (seed ${seed})`, async () => {
      // `roll` prints one empty line between surges.
      assert.ok(cli(['roll', '--seed', String(seed), '--count', '2']).startsWith(cli(['roll', '--seed', String(seed)]) + '\n'));
      const [first, second] = rolls(['--seed', String(seed), '--count', '2']).map(copyText);
      const ctx = await context();
      try {
        if (!firefox) // Firefox reads the clipboard through its testing prefs
          await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        const page = await open(ctx, `?seed=${seed}`);
        await page.click('#copy');
        assert.equal(await clipboard(page, first), first, 'start-up');
        await rolled(page, () => presses.s(page));
        await page.click('#copy');
        assert.equal(await clipboard(page, second), second, 'after S');
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }
});
