// The sounds: the click of a press, the roar that the lines wait for.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { base, clicks, context, contexts, instrument, open, presses, ready, roaringSeed, rolled, rolls, sheet,
  soundRuns } from './support.mjs';

describe('sounds', () => {
  test('a press on Surge clicks, the key S does not; every Dweomer clicks', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1');
      assert.equal(await clicks(page), 0, 'no click at start-up');
      // A click that would come late is left out: the steps begin once
      // the audio runs.
      await soundRuns(page);
      const steps = [['click Surge', 1], ['s', 0], ['d', 1], ['click Dweomer', 1], ['Alt+S', 0]];
      let count = 0;
      for (const [press, more] of steps) {
        await rolled(page, () => presses[press](page));
        count += more;
        await page.waitForFunction(n => window.__sounds.filter(s => s.seconds < 0.5).length >= n, { timeout: 15000 }, count)
          .catch(() => {});
        assert.equal(await clicks(page), count, `clicks after ${press}`);
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('an audio context that takes a second more to start leaves the late first click out, and still sounds the first roar', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 1);
      const page = await ctx.newPage();
      page.errors = [];
      page.on('pageerror', error => page.errors.push(error.message));
      await page.evaluateOnNewDocument(instrument);
      // As Firefox's: suspended at first, running a second after it is
      // asked (in Firefox, a second more than its own start).
      await page.evaluateOnNewDocument(() => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(...args) {
            super(...args);
            this.suspend();
            this.slowStart = null;
          }
          resume() {
            this.slowStart ??= new Promise(r => setTimeout(r, 1000)).then(() => super.resume());
            return this.slowStart;
          }
        };
      });
      // The start-up surge is silent; the first press roars, but its click
      // would come a second late.
      await page.goto(`${base}?seed=${seed}`);
      await ready(page);
      assert.deepEqual(await page.evaluate(() => window.__sounds), [], 'start-up is silent');
      await rolled(page, () => presses['click Surge'](page));
      assert.deepEqual(await sheet(page), rolls(['--seed', String(seed), '--count', '2'])[1]);
      const sounds = await page.evaluate(() => window.__sounds);
      assert.equal(sounds.filter(sound => sound.seconds < 0.5).length, 0, `no late click: ${JSON.stringify(sounds)}`);
      const roar = sounds.find(sound => sound.seconds > 1);
      assert.ok(roar && roar.ended !== null, `the first roar plays to its end: ${JSON.stringify(sounds)}`);
      const shownAt = await page.evaluate(() => window.__shownAt.at(-1));
      assert.ok(shownAt >= roar.started + roar.seconds * 1000 * 0.95, 'the lines change after the roar');
      // Now that the context runs, the next press clicks.
      await rolled(page, () => presses['click Surge'](page));
      await page.waitForFunction(() => window.__sounds.some(sound => sound.seconds < 0.5), { timeout: 15000 });
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('a roar plays to its end before the lines change', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 0);

      const page = await open(ctx, `?seed=${seed}`);
      assert.deepEqual(await sheet(page), rolls(['--seed', String(seed)])[0]);
      const [roar] = await page.evaluate(() => window.__sounds.filter(sound => sound.seconds > 1));
      assert.ok(roar, 'the roar was played');
      assert.ok(roar.ended !== null, 'the roar ended');
      assert.ok(roar.ended - roar.started >= roar.seconds * 1000 * 0.9, 'the roar played whole');
      // The page and this watch hear the roar's end in the same turn.
      const [firstShown] = await page.evaluate(() => window.__shownAt);
      assert.ok(firstShown >= roar.started + roar.seconds * 1000 * 0.95,
                `lines shown at ${firstShown} ms, the roar of ${roar.seconds} s started at ${roar.started} ms`);
    } finally {
      await ctx.close();
    }
  });

  // The browser lets no sound play before a press.
  const noSoundBeforePress = () => { navigator.getAutoplayPolicy = () => 'disallowed'; };
  const roarFetched = page => page.evaluate(() => performance.getEntriesByType('resource')
    .some(entry => entry.name.endsWith('/roar.wav')));

  test('with Sound on, the audio context waits for a sign of the user and is made outside a press; the roar is fetched at the first press', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1', { init: [[noSoundBeforePress]] });
      await page.evaluate(() => new Promise(resolve => setTimeout(resolve, 300)));
      assert.deepEqual(await contexts(page), { made: 0, inPress: 0 }, 'none for a page nobody uses');
      await page.mouse.move(5, 5);
      await page.waitForFunction(() => window.__contexts.length === 1, { timeout: 10000 });
      assert.equal(await roarFetched(page), false, 'no roar fetched before sound can play');
      for (const press of ['click Surge', 'click Dweomer', 's'])
        await rolled(page, () => presses[press](page));
      await soundRuns(page);
      await rolled(page, () => presses['click Surge'](page));
      await page.waitForFunction(() => window.__sounds.length >= 1, { timeout: 15000 });
      assert.deepEqual(await contexts(page), { made: 1, inPress: 0 });
      assert.equal(await roarFetched(page), true, 'the roar fetched once sound can play');
    } finally {
      await ctx.close();
    }
  });

  test('with Sound off, no audio context at all and no roar fetched; turned on, a context outside the press', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 1);
      const page = await open(ctx, `?seed=${seed}`, { init: [[noSoundBeforePress],
        [() => localStorage.setItem('quillovar-settings', '{"sound":false}')]] });
      for (const press of ['click Surge', 'click Dweomer', 's', 'd'])
        await rolled(page, () => presses[press](page));
      assert.deepEqual(await contexts(page), { made: 0, inPress: 0 });
      assert.equal(await roarFetched(page), false);
      assert.deepEqual(await page.evaluate(() => window.__sounds), []);
      await page.click('#sound');
      await page.waitForFunction(() => window.__contexts.length === 1, { timeout: 10000 });
      await rolled(page, () => presses['click Surge'](page));
      assert.deepEqual(await contexts(page), { made: 1, inPress: 0 });
    } finally {
      await ctx.close();
    }
  });
});
