// The page's runs: their seeds over the whole 32-bit range, the runs kept
// in the browser, the start address that continues the last one, and New
// run.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { address, context, message, open, OWN, rolls, sheet, upload } from './support.mjs';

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
