// The house rules' switches: the runs they begin, the runs that bring their
// own rules, a rule the list in use cannot run, a rule this version does not
// know, and the switches kept between visits.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { address, cli, context, message, open, presses, revisit, rolled, rolls, scratch, sheet, upload } from './support.mjs';

const RULES = ['only-my-list', 'no-repeats', 'dice-rolled'];

// Which switches are on.
const pressed = page => page.evaluate(ids => ids.filter(id => document.getElementById(id).getAttribute('aria-pressed') === 'true'), RULES);
const runRules = page => page.$eval('#run-rules', paragraph => paragraph.hidden ? '' : paragraph.textContent);
const earlierRuns = page => page.$$eval('#runs li', items => items.length);

// A press on a rule's switch that the list can run begins a new run: its
// start-up surge names a new reference.
async function turn(page, name) {
  const before = await address(page);
  await rolled(page, () => page.click('#' + name));
  assert.notEqual(await address(page), before);
}

// The sheet on show and `more` - 1 more from presses of S.
async function sheets(page, more) {
  const seen = [await sheet(page)];
  while (seen.length < more) {
    await rolled(page, () => presses.s(page));
    seen.push(await sheet(page));
  }
  return seen;
}

describe('the switches', () => {
  const cases = [
    { on: ['dice-rolled'], letters: 'rd', named: 'House rules: dice rolled.' },
    { on: ['no-repeats', 'dice-rolled'], letters: 'rnd', named: 'House rules: no repeats, dice rolled.' },
    { on: ['only-my-list'], letters: 'rl', named: 'House rules: only my list.' },
    { on: ['only-my-list', 'no-repeats', 'dice-rolled'], letters: 'rlnd',
      named: 'House rules: only my list, no repeats, dice rolled.' },
  ];
  for (const { on, letters, named } of cases) {
    test(`${on.join(' and ')}: a new run whose reference carries -${letters}- and replays as the command line does`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, '?seed=11');
        const first = await address(page);
        assert.equal(await runRules(page), '');
        for (const name of on)
          await turn(page, name);
        assert.deepEqual(await pressed(page), on);
        assert.equal(await runRules(page), named);
        const made = await sheets(page, 6);
        const reference = await address(page);
        assert.match(reference, new RegExp(`^[0-9]+-${letters}-6s-[0-9a-f]{8}$`));
        assert.deepEqual(made, rolls(['--replay', reference]));
        // The run before each press stays among the earlier runs, the
        // seed's run without rules first of all.
        assert.equal(await earlierRuns(page), on.length);
        const links = await page.$$eval('#runs a', links => links.map(link => link.textContent));
        assert.equal(links.at(-1), first);
        // Turned off again: a run without rules, as a run always was.
        for (const name of on)
          await turn(page, name);
        assert.deepEqual(await pressed(page), []);
        assert.equal(await runRules(page), '');
        assert.match(await address(page), /^[0-9]+-s-[0-9a-f]{8}$/);
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }
});

describe('runs that bring their rules', () => {
  test('a ?r= link with rules gives the command line\'s sheets, and the switches show its rules', async () => {
    const ctx = await context();
    try {
      const args = ['roll', '--json', '--seed', '7', '--count', '5', '--no-repeats', '--roll-dice'];
      const line = JSON.parse(cli(args).trim().split('\n').at(-1));
      const oracle = rolls(['--replay', line.reference]);
      assert.match(line.reference, /^7-rnd-5s-[0-9a-f]{8}$/);
      const page = await open(ctx, '?r=' + line.reference);
      assert.deepEqual(await sheet(page), oracle[4]);
      assert.deepEqual(await pressed(page), ['no-repeats', 'dice-rolled']);
      assert.equal(await runRules(page), 'House rules: no repeats, dice rolled.');
      // The run goes on under its rules.
      await rolled(page, () => presses.s(page));
      assert.equal(await address(page), line.reference.replace('-5s-', '-6s-'));
      assert.deepEqual(await sheet(page), rolls(['--replay', await address(page)])[5]);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('a run continued from the earlier runs takes its rules back', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=3');
      await turn(page, 'dice-rolled');
      await rolled(page, () => presses.s(page));
      const ruled = await address(page);
      await turn(page, 'dice-rolled');
      assert.deepEqual(await pressed(page), []);
      const link = await page.$$eval('#runs a', (links, ruled) => links.map(link => link.textContent).indexOf(ruled), ruled);
      assert.notEqual(link, -1);
      await rolled(page, () => page.$$eval('#runs a', (links, at) => links[at].click(), link));
      assert.equal(await address(page), ruled);
      assert.deepEqual(await pressed(page), ['dice-rolled']);
      assert.equal(await runRules(page), 'House rules: dice rolled.');
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('a rule this version does not know is refused by its name', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?r=42-rx-3s');
      assert.match(await message(page), /Invalid reference '42-rx-3s': unknown rule 'x'/);
      // No sheet is shown; the run that Surge begins has no rules.
      assert.deepEqual(await pressed(page), []);
      await rolled(page, () => presses.s(page));
      assert.match(await address(page), /^[0-9]+-s-[0-9a-f]{8}$/);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });
});

describe('only my list on a list of no template', () => {
  const refusal = 'the rule only my list needs an effect list with at least one template, and the list in use has none';

  test('the switch stays off, and the page says why', async () => {
    const ctx = await context();
    const dir = scratch();
    try {
      const empty = join(dir, 'empty.txt');
      writeFileSync(empty, '');
      const page = await open(ctx, '?seed=5');
      await upload(page, empty);
      const before = await address(page);
      await page.click('#only-my-list');
      await page.waitForFunction(() => document.getElementById('message').textContent.includes('Only my list'));
      assert.equal(await message(page), `Only my list cannot be turned on: ${refusal}.`);
      assert.deepEqual(await pressed(page), []);
      assert.equal(await address(page), before);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a list of no template taken into use turns the switch off, and the next run has no rules', async () => {
    const ctx = await context();
    const dir = scratch();
    try {
      const empty = join(dir, 'empty.txt');
      writeFileSync(empty, '');
      const page = await open(ctx, '?seed=5');
      await turn(page, 'only-my-list');
      await turn(page, 'no-repeats');
      await upload(page, empty);
      assert.match(await message(page), new RegExp(`Only my list is off: ${refusal}\\.`));
      assert.deepEqual(await pressed(page), ['no-repeats']);
      const reference = await address(page);
      assert.match(reference, /^[0-9]+-rn-s-[0-9a-f]{8}$/);
      assert.deepEqual([await sheet(page)], rolls(['--replay', reference, '--effects', empty]));
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

test('the switches are kept between visits', async () => {
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=9');
    await turn(page, 'no-repeats');
    await turn(page, 'dice-rolled');
    // A new visit with a seed begins its run under the switches kept.
    await revisit(page, '?seed=9');
    assert.deepEqual(await pressed(page), ['no-repeats', 'dice-rolled']);
    const reference = await address(page);
    assert.match(reference, /^9-rnd-s-[0-9a-f]{8}$/);
    assert.deepEqual(await sheet(page), rolls(['--seed', '9', '--no-repeats', '--roll-dice'])[0]);
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
  }
});
