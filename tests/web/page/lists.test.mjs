// Effect lists: the user's own, checked as `quillovar check` checks it and
// kept for later visits, the shipped one, and files that must not break
// the page.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { serve } from '../../../web/serve.mjs';
import { address, cli, context, listName, message, open, OWN, position, presses, reload, revisit, rolled, rolls,
  scratch, sequence, sheet, SITE, upload } from './support.mjs';

describe('effect lists', () => {
  test('own list: used, reported as check reports it, kept over a reload; then the shipped list again', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=3');
      assert.match(await listName(page), /Surges\.txt, the shipped list, 202 templates/);
      await upload(page, OWN, { button: true });
      assert.match(await listName(page), /own\.txt, your own list, 5 templates/);
      assert.equal(await page.$eval('#report', element => element.textContent),
                   cli(['check', basename(OWN)], dirname(OWN)));
      assert.equal(await message(page), '');
      // It begins a run of its own, which `roll --replay` replays with it.
      assert.deepEqual(await sheet(page), rolls(['--replay', await address(page), '--effects', OWN]).at(-1));
      assert.equal(await position(page), 'Sheet 1 of 1');

      // The next surges draw from it.
      let fromList = false;
      for (let i = 0; i < 12 && !fromList; ++i) {
        await rolled(page, () => presses.s(page));
        fromList = (await sheet(page)).effect.includes('Quillfixture');
      }
      assert.ok(fromList, 'no effect from the own list in 12 surges');

      // Kept: a reload brings the run back on it, and a new visit opens
      // with it, exactly as `roll --effects` rolls.
      const kept = await sheet(page);
      await reload(page);
      assert.match(await listName(page), /own\.txt, your own list/);
      assert.deepEqual(await sheet(page), kept);
      assert.equal(await message(page), '');
      await revisit(page, '?seed=3');
      assert.match(await listName(page), /own\.txt, your own list/);
      assert.deepEqual(await sequence(page, 5), rolls(['--seed', '3', '--count', '5', '--effects', OWN]));

      const ownRun = await address(page);
      await page.click('#shipped-list');
      await page.waitForFunction(ownRun => new URLSearchParams(location.search).get('r') !== ownRun, {}, ownRun);
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sheet(page), rolls(['--replay', await address(page)]).at(-1));
      await revisit(page, '?seed=3');
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sequence(page, 3), rolls(['--seed', '3', '--count', '3']));
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('a broken file (NUL bytes, 300-character lines, only CR) gives the desktop loader\'s list', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      const path = join(dir, 'broken.txt');
      writeFileSync(path, Buffer.concat([
        Buffer.from('0001 Quillfixture\0with a NUL\0byte or two\r', 'latin1'),
        Buffer.from('0002 ' + 'Quillfixture'.padEnd(300, 'y') + '\r', 'latin1'),
        Buffer.from('\r0\r00003\r0004 \xe9t\xe9 %objects% Quillfixture\r\r\r', 'latin1'),
        Buffer.from('\0\0\0\0\0\0 Quillfixture after NULs, with no line end', 'latin1'),
      ]));
      const page = await open(ctx, '?seed=8');
      await upload(page, path);
      assert.equal(await page.$eval('#report', element => element.textContent), cli(['check', 'broken.txt'], dir));
      await revisit(page, '?seed=8');
      assert.deepEqual(await sequence(page, 10), rolls(['--seed', '8', '--count', '10', '--effects', path]));
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the check report is check\'s, folds and counts included', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      // One finding on 14 lines: 10 shown one by one, then one fold.
      const folded = join(dir, 'folded.txt');
      writeFileSync(folded, Array.from({ length: 14 }, (_, i) =>
        String(i + 1).padStart(4, '0') + ' The %colour% of the %caster%.\r\n').join(''), 'latin1');
      // 1,500 different findings of one kind: the first hundred, then the
      // count of the lines with the rest.
      const many = join(dir, 'many.txt');
      writeFileSync(many, Array.from({ length: 1500 }, (_, i) =>
        String(i + 1).padStart(4, '0') + ` A %word${i}% for the %caster%.\r\n`).join(''), 'latin1');

      const page = await open(ctx, '?seed=3');
      await upload(page, folded);
      const report = await page.$eval('#report', element => element.textContent);
      assert.equal(report, cli(['check', 'folded.txt'], dir));
      assert.match(report, /^folded\.txt:11-14: the same on 4 more lines: /m);

      await upload(page, many);
      const lines = (await page.$eval('#report', element => element.textContent)).trimEnd().split('\n');
      assert.deepEqual(lines, cli(['check', 'many.txt'], dir).trimEnd().split('\n'));
      assert.equal(lines.length, 102);
      assert.equal(lines[99], 'many.txt:100: %word99% is no placeholder and stays as written');
      assert.equal(lines[100], 'many.txt:101-1500: 1400 more lines with unknown placeholders, not listed one by one');
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('list text is shown as plain text, never as markup', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      const path = join(dir, 'markup.txt');
      writeFileSync(path, '0001 <img src=x onerror="window.__ran=1"><b>bold</b> &amp; %objects%\r\n');
      const page = await open(ctx, '?seed=1');
      await upload(page, path);
      let effect = '';
      for (let i = 0; i < 12 && !effect.includes('<img'); ++i) {
        await rolled(page, () => presses.s(page));
        effect = (await sheet(page)).effect;
      }
      assert.match(effect, /^<img src=x onerror="window.__ran=1"><b>bold<\/b> &amp; /);
      assert.equal(await page.$eval('#effect', element => element.children.length), 0);
      // In the history too: each line is one text, and nothing from it ran.
      assert.equal(await page.$$eval('#history dd', lines => lines.filter(line => line.children.length > 0).length), 0);
      assert.ok(await page.$$eval('#history dd', lines => lines.some(line => line.textContent.startsWith('<img src=x'))));
      assert.equal(await page.evaluate(() => window.__ran), undefined);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  const bad = [
    {
      name: 'an empty file: built-in effects only, as the loader makes it',
      prepare: dir => { writeFileSync(join(dir, 'empty.txt'), ''); return join(dir, 'empty.txt'); },
      list: /empty\.txt, your own list, 0 templates/,
      newRun: true,
      message: /empty\.txt holds no templates: only the built-in effects are drawn/,
      after: path => rolls(['--seed', '4', '--count', '3', '--effects', path]),
    },
    {
      name: 'a file over 64 MiB: refused, the list unchanged',
      prepare: dir => { const path = join(dir, 'huge.txt'); writeFileSync(path, ''); truncateSync(path, 64 * 1024 * 1024 + 1); return path; },
      list: /Surges\.txt, the shipped list, 202 templates/,
      newRun: false,
      message: /huge\.txt: the file is larger than 64 MiB\. The list is unchanged\./,
      after: () => rolls(['--seed', '4', '--count', '3']),
    },
  ];
  for (const c of bad) {
    test(`a bad file never breaks the page: ${c.name}`, async () => {
      const dir = scratch();
      const ctx = await context();
      try {
        const path = c.prepare(dir);
        const page = await open(ctx, '?seed=4');
        await upload(page, path, { newRun: c.newRun });
        assert.match(await listName(page), c.list);
        assert.match(await message(page), c.message);
        await rolled(page, () => presses.s(page)); // still rolls
        await revisit(page, '?seed=4');
        assert.deepEqual(await sequence(page, 3), c.after(path));
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
        rmSync(dir, { recursive: true, force: true });
      }
    });
  }

  test('without the shipped list on the server, the page says so and rolls the built-in effects', async () => {
    const dir = scratch();
    const ctx = await context();
    const site = join(dir, 'site');
    cpSync(SITE, site, { recursive: true });
    rmSync(join(site, 'Surges.txt'));
    const own = await serve(site, 0);
    try {
      const page = await open(ctx, '?seed=10', { origin: `http://127.0.0.1:${own.address().port}/` });
      assert.match(await message(page), /^Surges\.txt: File not found\. Only the built-in effects are drawn\.$/);
      // As `roll` does where there is no Surges.txt.
      assert.deepEqual(await sequence(page, 3), rolls(['--seed', '10', '--count', '3'], dir));
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      own.close();
      own.closeAllConnections();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a list the browser will not keep is used for the visit, and the next visit opens with the shipped list', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=2');
      await upload(page, OWN); // kept
      await page.evaluate(() => {
        Storage.prototype.setItem = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      });
      const dir = scratch();
      const path = join(dir, 'second.txt');
      writeFileSync(path, '0001 Second list: %objects%.\r\n');
      await upload(page, path);
      rmSync(dir, { recursive: true, force: true });
      assert.match(await listName(page), /second\.txt, your own list, 1 template\./);
      assert.match(await message(page), /would not keep the list \(The quota has been exceeded\.\): it is used for this visit only/);
      await revisit(page, '?seed=2');
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sheet(page), rolls(['--seed', '2'])[0]);
    } finally {
      await ctx.close();
    }
  });

  test('a damaged stored list is reported once, then dropped, and the shipped list used', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=6');
      await page.evaluate(() => localStorage.setItem('quillovar-own-list', '{"name": "mine.txt", "data": "%%%"}'));
      await reload(page);
      assert.match(await message(page), /could not be read back; using the shipped list/);
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sheet(page), rolls(['--seed', '6'])[0]);
      assert.equal(await page.evaluate(() => localStorage.getItem('quillovar-own-list')), null);
      await reload(page);
      assert.equal(await message(page), '', 'the next visit says nothing');
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
    } finally {
      await ctx.close();
    }
  });

  test('an invalid seed is reported, and the clock seeds the dice', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=-1');
      assert.match(await message(page), /Invalid seed '-1': give a whole number from 0 to 4294967295\. Seeded from the clock instead\./);
      const seed = await page.$eval('#seed a', link => new URL(link.href).searchParams.get('seed'));
      assert.deepEqual(await sheet(page), rolls(['--seed', seed])[0], 'the clock seed shown replays the surge');
    } finally {
      await ctx.close();
    }
  });
});
