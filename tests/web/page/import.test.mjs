// Published tables: a picked table is offered for import, as `quillovar
// import` makes it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CLI, cli, context, listName, message, open, revisit, rolls, scratch, sequence, upload } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));

test('a picked table is offered for import: as written it is check\'s list, imported it is `quillovar import`\'s', async () => {
  const dir = scratch();
  const ctx = await context();
  try {
    const table = join(dir, 'd20.md');
    cpSync(join(here, '../../cli/fixtures/tables/table.md'), table);
    const imported = join(dir, 'imported.txt');
    const run = spawnSync(CLI, ['import', '-o', imported, 'd20.md'], { cwd: dir, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const page = await open(ctx, '?seed=4');

    // The offer, with the list unchanged until the user chooses: no new
    // run until then.
    await upload(page, table, { newRun: false });
    assert.match(await message(page), /^d20\.md looks like a published table rather than an effect list\./);
    assert.match(await listName(page), /Surges\.txt, the shipped list/);
    await page.click('#use-as-written');
    await page.waitForFunction(() => document.getElementById('list-name').textContent.includes('d20.md'));
    assert.match(await listName(page), /d20\.md, your own list, 5 templates/);
    // The command line's check first points to `quillovar import`; the page
    // made its own offer above, and its report is the rest.
    const [pointer, ...findings] = cli(['check', 'd20.md'], dir).split('\n');
    assert.match(pointer, /^d20\.md: this looks like a d20 table: `quillovar import d20\.md -o Surges\.txt`/);
    assert.equal(await page.$eval('#report', element => element.textContent), findings.join('\n'));

    await upload(page, table, { newRun: false });
    await page.click('#import-table');
    await page.waitForFunction(() => /20 templates/.test(document.getElementById('list-name').textContent));
    assert.match(await listName(page), /d20\.md, your own list, 20 templates/);
    assert.equal(await page.$eval('#report', element => element.textContent),
                 run.stderr + cli(['check', 'imported.txt'], dir));
    assert.equal(await message(page), '');

    // Kept as the imported list: a new visit rolls as `roll --effects` on it.
    await revisit(page, '?seed=4');
    assert.deepEqual(await sequence(page, 8), rolls(['--seed', '4', '--count', '8', '--effects', imported]));
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
