// The page's runs: their seeds over the whole 32-bit range, the runs kept
// in the browser, the start address that continues the last one, and New
// run.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { address, context, listName, message, open, OWN, position, presses, reload, revisit, rolled, rolls, sheet,
  upload } from './support.mjs';

// The seed the page shows, and the seed its link gives.
function shownSeed(page) {
  return page.$eval('#seed', paragraph => ({
    text: paragraph.firstChild.textContent,
    link: new URL(paragraph.querySelector('a').href).searchParams.get('seed'),
  }));
}

describe('seeds', () => {
  for (const seed of ['0', '2147483647', '2147483648', '2621675555', '4294967295']) {
    test(`?seed=${seed} is shown, linked and read as ${seed}`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, '?seed=' + seed);
        assert.deepEqual(await shownSeed(page), { text: `Seed ${seed}. `, link: seed });
        assert.equal(await message(page), '');
        assert.deepEqual(await sheet(page), rolls(['--seed', seed])[0]);
        assert.match(await address(page), new RegExp(`^${seed}-s-[0-9a-f]{8}$`));
        // The seed's own link replays the run.
        const again = await open(ctx, `?seed=${(await shownSeed(page)).link}`);
        assert.deepEqual(await sheet(again), await sheet(page));
        assert.deepEqual([...page.errors, ...again.errors], []);
      } finally {
        await ctx.close();
      }
    });
  }

  test('the run another list begins goes on from the dice, with a seed above 2147483647 shown as it is', async () => {
    const ctx = await context();
    try {
      // A start-up seed whose next run, begun by another list, is seeded
      // from the upper half of the range: found with the module itself.
      const scout = await open(ctx, '?seed=0');
      const start = await scout.evaluate(async () => {
        const shipped = new Uint8Array(await (await fetch('Surges.txt')).arrayBuffer());
        const other = new TextEncoder().encode('0001 Another list.\r\n');
        const put = (module, bytes) => {
          module.HEAPU8.set(bytes, module._qv_input(bytes.length));
          module._qv_use_input();
        };
        for (let seed = 1; seed < 100; ++seed) {
          const module = await createQuillovar();
          module._qv_seed(seed);
          put(module, shipped);
          module._qv_surge();
          put(module, other);
          module._qv_surge();
          module._qv_pick(0);
          const at = module._qv_reference();
          const reference = new TextDecoder().decode(module.HEAPU8.subarray(at, at + module._qv_output_length()));
          if (Number(reference.split('-')[0]) > 2147483647)
            return seed;
        }
        return null;
      });
      await scout.close();
      assert.notEqual(start, null);
      const page = await open(ctx, `?seed=${start}`);
      await upload(page, OWN);
      const seed = address(page).then(reference => reference.split('-')[0]);
      assert.ok(Number(await seed) > 2147483647);
      assert.deepEqual(await shownSeed(page), { text: `Seed ${await seed}. `, link: await seed });
      assert.deepEqual(await sheet(page), rolls(['--seed', await seed, '--effects', OWN])[0]);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });
});

// The runs kept in the browser, newest first, as stored.
const kept = page => page.evaluate(() => JSON.parse(localStorage.getItem('quillovar-runs')));

// The earlier runs listed: each one's text and the reference its link
// names (written once the link has the focus).
function earlier(page) {
  return page.$$eval('#runs li', items => items.map(item => {
    const link = item.querySelector('a');
    link.focus();
    const url = new URL(link.href);
    return { text: item.textContent, link: new URLSearchParams(url.hash.slice(1)).get('r') ?? url.searchParams.get('r') };
  }));
}

async function continueEarlier(page, at) {
  await rolled(page, () => page.click(`#runs li:nth-child(${at + 1}) a`));
}

describe('runs kept in the browser', () => {
  test('the start address continues the last run on its last sheet, silently; New run keeps it among the earlier runs',
       async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=5');
      for (const press of ['s', 'd'])
        await rolled(page, () => presses[press](page));
      await rolled(page, () => presses['Alt+S'](page));
      const run = await address(page);
      const last = await sheet(page);
      await page.keyboard.down('Alt');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.up('Alt');
      await page.waitForFunction(() => document.getElementById('position').textContent === 'Sheet 3 of 4');
      assert.deepEqual(await earlier(page), [], 'no other run yet');
      await page.close();

      // What the home screen's icon opens.
      const home = await open(ctx, '');
      assert.equal(await position(home), 'Sheet 4 of 4');
      assert.deepEqual(await sheet(home), last);
      assert.equal(await address(home), run);
      assert.equal(await message(home), '');
      assert.deepEqual(await home.evaluate(() => window.__sounds), [], 'silently');
      assert.match(await home.$eval('#seed', element => element.textContent), /^Seed 5\. /);

      await rolled(home, () => home.click('#new-run'));
      assert.equal(await position(home), 'Sheet 1 of 1');
      const seed = (await home.$eval('#seed', element => element.textContent)).match(/^Seeded from the clock: ([0-9]+)\. /)[1];
      assert.match(await address(home), new RegExp(`^${seed}-s-[0-9a-f]{8}$`));
      assert.deepEqual(await sheet(home), rolls(['--seed', seed])[0]);
      const [old] = await earlier(home);
      assert.equal(old.link, run);
      assert.match(old.text, /: 4 sheets, Surges\.txt\. /);
      const fresh = await address(home);

      // A click on an earlier run continues it here; the run left goes
      // among the earlier ones.
      await continueEarlier(home, 0);
      assert.equal(await position(home), 'Sheet 4 of 4');
      assert.deepEqual(await sheet(home), last);
      assert.deepEqual((await earlier(home)).map(entry => entry.link), [fresh]);
      await rolled(home, () => presses.s(home));
      assert.match(await address(home), /^5-2sd2s-[0-9a-f]{8}$/);
      assert.deepEqual(await sheet(home), rolls(['--replay', await address(home)]).at(-1));
      // The start address now continues the run last used.
      await revisit(home, './');
      assert.equal(await position(home), 'Sheet 5 of 5');
      assert.equal((await kept(home)).length, 2);
      assert.deepEqual(home.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('another list begins a new run and keeps the old; a run on another list is not continued', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=3');
      await rolled(page, () => presses.s(page));
      const shipped = await address(page);
      await upload(page, OWN);
      const own = await address(page);
      assert.deepEqual((await earlier(page)).map(entry => entry.link), [shipped]);
      await page.click('#shipped-list');
      await page.waitForFunction(own => new URLSearchParams(location.search).get('r') !== own, {}, own);
      const again = await address(page);
      const listed = await earlier(page);
      assert.deepEqual(listed.map(entry => entry.link), [own, shipped]);
      assert.match(listed[0].text, /: 1 sheet, own\.txt\. /);
      assert.match(listed[1].text, /: 2 sheets, Surges\.txt\. /);

      // The first run goes on where it stood.
      await continueEarlier(page, 1);
      assert.equal(await position(page), 'Sheet 2 of 2');
      assert.deepEqual(await sheet(page), rolls(['--seed', '3', '--count', '2'])[1]);
      assert.deepEqual((await earlier(page)).map(entry => entry.link), [again, own]);

      // The own list's run is refused as its reference is: the run on show goes on.
      const before = { sheet: await sheet(page), address: await address(page) };
      await page.click('#runs li:nth-child(2) a');
      await page.waitForFunction(() => document.getElementById('message').textContent !== '');
      assert.match(await message(page), new RegExp(`^The reference ${own} cannot be shown here: a different effect list ` +
                                                   'is in use: .*\\. The run on show goes on\\.$'));
      assert.deepEqual({ sheet: await sheet(page), address: await address(page) }, before);
      await rolled(page, () => presses.s(page));
      assert.deepEqual(await sheet(page), rolls(['--seed', '3', '--count', '3'])[2]);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('the last 20 runs are kept; a reload stays in its run', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1');
      await reload(page);
      await rolled(page, () => presses.s(page));
      assert.equal((await kept(page)).length, 1, 'a reload is no new run');
      const first = await address(page);
      for (let i = 0; i < 21; ++i)
        await rolled(page, () => page.click('#new-run'));
      const runs = await kept(page);
      assert.equal(runs.length, 20);
      assert.ok(!runs.some(run => run.reference === first), 'the oldest went');
      assert.equal(runs[0].reference, await address(page));
      assert.equal((await earlier(page)).length, 19);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  // What may be stored under the key, by a damaged write or by something
  // else: whatever cannot be read is passed over.
  const good = { id: 'kept', reference: '77-3s', list: 'Surges.txt', sheets: 3, began: 1, changed: 2 };
  const stored = [
    { name: 'no JSON', value: '{"id": ', continues: false },
    { name: 'no list', value: JSON.stringify({ runs: [good] }), continues: false },
    { name: 'entries of other kinds', value: JSON.stringify([null, 5, 'x', [], { ...good, reference: '<b>1</b>' },
                                                               { ...good, sheets: -1 }, { ...good, id: 7 }, good]),
      continues: true },
    { name: 'a run on another list', value: JSON.stringify([{ ...good, reference: '77-3s-00000000' }]), continues: false,
      message: /^The reference 77-3s-00000000 cannot be shown here: a different effect list is in use: .*\. A new run begins\.$/ },
  ];
  for (const c of stored) {
    test(`a stored value with ${c.name} never breaks the start address`, async () => {
      const ctx = await context();
      try {
        const scout = await open(ctx, '?seed=0');
        await scout.evaluate(value => localStorage.setItem('quillovar-runs', value), c.value);
        await scout.close();
        const page = await open(ctx, '');
        if (c.continues) {
          assert.equal(await position(page), 'Sheet 3 of 3');
          assert.deepEqual(await sheet(page), rolls(['--seed', '77', '--count', '3'])[2]);
        } else {
          assert.equal(await position(page), 'Sheet 1 of 1');
          assert.match(await page.$eval('#seed', element => element.textContent), /^Seeded from the clock: /);
        }
        assert.match(await message(page), c.message || /^$/);
        await rolled(page, () => presses.s(page));
        assert.ok((await kept(page)).length >= 1, 'kept anew');
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }

  test('a browser that keeps nothing says so once, and the page rolls on', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=2', { init: [[() => {
        Storage.prototype.setItem = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
        // Each time the page says it in its message.
        window.__refusals = 0;
        new MutationObserver(records => {
          for (const record of records)
            for (const node of record.addedNodes)
              window.__refusals += record.target.id === 'message' && node.textContent.includes('would not keep') ? 1 : 0;
        }).observe(document, { childList: true, subtree: true });
      }]] });
      const said = 'The browser would not keep the runs (The quota has been exceeded.): they are kept for this visit only.';
      assert.equal(await message(page), said);
      await rolled(page, () => presses.s(page));
      const first = await address(page);
      await rolled(page, () => page.click('#new-run'));
      assert.equal(await position(page), 'Sheet 1 of 1');
      // Listed all the same, and continued.
      assert.deepEqual((await earlier(page)).map(entry => entry.link), [first]);
      await continueEarlier(page, 0);
      assert.equal(await position(page), 'Sheet 2 of 2');
      assert.equal(await page.evaluate(() => window.__refusals), 1, 'said once');
      assert.match(await listName(page), /Surges\.txt/);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });
});
