// Foundry VTT roll tables through the VTT's own packing tool: each fixture,
// in the documented RollTable form, is packed into a compendium (LevelDB, as
// the VTT stores it since version 11) and unpacked again, and `quillovar
// import` makes the same list of what comes out as of the fixture itself.  So does the roll table that `import --to foundry`
// writes of a pasted table, against the list of that table.
//
//   QUILLOVAR=PATH-TO-QUILLOVAR node --test roundtrip.test.mjs
import { compilePack, extractPack } from '@foundryvtt/foundryvtt-cli';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const program = process.env.QUILLOVAR;
assert.ok(program, 'QUILLOVAR names the program to test');
const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');
const scratch = mkdtempSync(path.join(tmpdir(), 'quillovar-import-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// What import makes of FILE: the list, the status, and the report without
// the file's name, the line numbers or its encoding (the unpacked JSON has
// lines of its own, and holds UTF-8 where a fixture may hold \u escapes).
function importOf(file, ...options) {
  const run = spawnSync(program, ['import', ...options, file], { encoding: 'latin1' });
  assert.notEqual(run.status, 2, run.stderr);
  const report = run.stderr.split('\n').filter(Boolean).map((line) => line.slice(file.length).replace(/^:\d+:/, ':').replace(/ in (UTF-8|Windows-1252):/, ':'));
  return { list: run.stdout, status: run.status, report };
}

// The ids and keys that a compendium source needs beside the documented
// form: the table's and each result's.
let ids = 0;
const id = () => `quillovar${String(++ids).padStart(7, '0')}`;
function asSource(table) {
  const _id = id();
  const results = table.results.map((r) => {
    const resultId = id();
    return { ...r, _id: resultId, _key: `!tables.results!${_id}.${resultId}` };
  });
  return { ...table, _id, _key: `!tables!${_id}`, results };
}

// The tables packed and unpacked again: the unpacked files, in the order of
// the tables given.
async function throughPack(tables) {
  const where = mkdtempSync(path.join(scratch, 'pack-'));
  const source = path.join(where, 'source');
  const unpacked = path.join(where, 'unpacked');
  mkdirSync(source);
  const sources = tables.map(asSource);
  sources.forEach((table, k) => writeFileSync(path.join(source, `${k}.json`), JSON.stringify(table, null, 2)));
  const pack = path.join(where, 'tables');
  await compilePack(source, pack);
  await extractPack(pack, unpacked, { documentType: 'RollTable' });
  const byId = new Map();
  for (const file of readdirSync(unpacked)) {
    const table = JSON.parse(readFileSync(path.join(unpacked, file), 'utf8'));
    byId.set(table._id, path.join(unpacked, file));
  }
  return sources.map((table) => {
    assert.ok(byId.has(table._id), `the table ${table.name} did not come out of the pack`);
    return byId.get(table._id);
  });
}

const tablesOf = (json) => (Array.isArray(json) ? json : [json]);

for (const name of readdirSync(fixtures).filter((f) => f.endsWith('.json'))) {
  test(`${name} through a pack imports as the fixture does`, async () => {
    const fixture = path.join(fixtures, name);
    const tables = tablesOf(JSON.parse(readFileSync(fixture, 'utf8')));
    const [first] = await throughPack(tables);
    const direct = importOf(fixture);
    const packed = importOf(first);
    assert.ok(direct.list.length > 0, direct.report.join('\n'));
    assert.equal(packed.list, direct.list);
    // The fixture's other tables are left out; the packed file holds one.
    assert.deepEqual(
      packed.report,
      direct.report.filter((line) => !line.includes('after the first')),
    );
  });
}

test('import --to foundry through a pack reads back as the same list', async () => {
  const pasted = path.join(fixtures, 'pasted.txt');
  const exported = path.join(scratch, 'exported.json');
  execFileSync(program, ['import', '--to', 'foundry', '-o', exported, pasted], { stdio: 'pipe' });
  const table = JSON.parse(readFileSync(exported, 'utf8'));
  assert.equal(table.formula, '1d20');
  assert.deepEqual(
    table.results.map((r) => [r.type, r.range]),
    [['text', [1, 10]], ['text', [11, 19]], ['text', [20, 20]]],
  );
  assert.equal(table.results[1].text, 'You glow &amp; hum.');
  const [unpacked] = await throughPack([table]);
  const list = importOf(pasted).list;
  assert.equal(importOf(exported).list, list);
  assert.equal(importOf(unpacked).list, list);
});
