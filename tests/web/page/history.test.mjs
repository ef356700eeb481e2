// The run's history, the address and Share: steps through the run, the
// references that open it, and the entries drawn for it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { address, base, CLI, clicks, clipboard, context, copyText, firefox, instrument, LINES, message, open,
  position, presses, ready, reload, roaringSeed, rolled, rolls, sheet, SITE, unshared, visible } from './support.mjs';

// `roll --json --replay REF` as the command line runs it: its status, what
// it said on stderr and the four lines of each sheet it printed.
function replay(reference) {
  const run = spawnSync(CLI, ['roll', '--json', '--replay', reference],
                        { cwd: SITE, encoding: 'utf8', maxBuffer: 1 << 26,
                          env: { ...process.env, XDG_DATA_HOME: unshared, XDG_DATA_DIRS: unshared } });
  const sheets = run.status !== 0 ? [] : run.stdout.trim().split('\n').map(line => {
    const printed = JSON.parse(line);
    return Object.fromEntries(LINES.map(id => [id, printed[id]]));
  });
  return { status: run.status, stderr: run.stderr, sheets };
}

// The reference a link names, in the query (?r=) or the fragment (#r=).
function linked(href) {
  const url = new URL(href);
  return new URLSearchParams(url.hash.slice(1)).get('r') ?? url.searchParams.get('r');
}

// The history as drawn, newest first: each entry's heading, lines and link
// (written once the link has the focus).
async function entries(page) {
  const drawn = await page.$$eval('#history li', items => items.map(item => {
    const link = item.querySelector('a');
    link.focus();
    return {
      made: item.querySelector('.made').textContent,
      lines: [...item.querySelectorAll('dd')].map(line => line.textContent),
      link: link.href,
      current: item.getAttribute('aria-current') === 'true',
    };
  }));
  return drawn.map(entry => ({ ...entry, link: linked(entry.link) }));
}

// What made a sheet, told from its lines as the Dweomer check writes them.
function maker(command, sheet) {
  if (command === 's')
    return 'Surge';
  const fixed = [
    [/^Spell functions, but its functionality is halved\.$/, 'the spell works, halved'],
    [/^Spell seems to function, but is really an illusion\.$/, 'the spell is an illusion'],
    [/^Spell functions partly, merge with random level [3-8] spell\.$/, 'the spell works partly'],
    [/^Spell functions\.$/, 'the spell works normally'],
    [/^Spell functions, but on the above target$/, 'the spell works on the above target'],
    [/^Spell functions, on above target, variables double\. \(Damage, range, etc\)$/,
     'the spell works on the above target, variables doubled'],
    [/^Spell functions, variables double\. \(Damage, range, etc\)$/, 'the spell works, variables doubled'],
  ];
  const found = fixed.find(([pattern]) => pattern.test(sheet.effect));
  return 'Dweomer: ' + (found ? found[1] : 'surge');
}

const steps = {
  'Alt+Left': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('ArrowLeft'); await page.keyboard.up('Alt'); },
  'Alt+Right': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('ArrowRight'); await page.keyboard.up('Alt'); },
  'click Back': page => page.click('#back'),
  'click Forward': page => page.click('#forward'),
};

// Waits until the page has handled everything pressed so far.
const settled = page => page.evaluate(() => new Promise(resolve => setTimeout(resolve, 50)));

describe('the run\'s history', () => {
  // Presses: commands roll (s, d), steps only show.  After each, the sheet on
  // show is the one the model names, and the address replays exactly it.
  const cases = [
    { query: '?seed=42', presses: ['s', 'd', 'Alt+Left', 'Alt+Left', 'Alt+Right', 'click Back', 'click Back', 'Alt+Left', 's', 'Alt+Left', 'click Forward', 'Alt+Right'] },
    { query: '?seed=0&dweomer', presses: ['d', 'd', 'click Back', 'd', 'Alt+Left', 'Alt+Left', 'Alt+Left', 'Alt+Left', 's', 'click Back'] },
    { query: '?seed=7', presses: ['Alt+Left', 'Alt+Right', 'click Dweomer', 'click Surge', 'click Back', 'click Dweomer'] },
  ];
  for (const c of cases) {
    test(`${c.query}: ${c.presses.join(', ')} give the sheets roll --replay prints, with no sound or roll for a step`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, c.query);
        const before = await page.evaluate(() => history.length);
        const commands = [c.query.includes('dweomer') ? 'd' : 's'];
        let shownIndex = 0;
        // The opening Dweomer check clicks too, where the browser lets it.
        if (commands[0] === 'd')
          await page.waitForFunction(() => window.__sounds.length > 0, { timeout: 5000 }).catch(() => {});
        let clicked = await clicks(page);
        const check = async what => {
          const reference = await address(page);
          const replayed = rolls(['--replay', reference]);
          assert.equal(replayed.length, shownIndex + 1, `${what}: the address ${reference} names sheet ${shownIndex + 1}`);
          assert.deepEqual(await sheet(page), replayed.at(-1), `${what}: the sheet on show`);
          assert.equal(await position(page), `Sheet ${shownIndex + 1} of ${commands.length}`, what);
        };
        await check('start-up');
        for (const press of c.presses) {
          if (steps[press]) {
            const next = press.endsWith('Left') || press.endsWith('Back') ? shownIndex - 1 : shownIndex + 1;
            await steps[press](page);
            await settled(page);
            shownIndex = Math.max(0, Math.min(commands.length - 1, next));
          } else {
            await rolled(page, () => presses[press](page));
            commands.push(press.toLowerCase().includes('d') ? 'd' : 's');
            shownIndex = commands.length - 1; // added at the end, also after a step back
            clicked += press.toLowerCase().includes('d') || press === 'click Surge' ? 1 : 0;
          }
          await check(`after ${press}`);
        }
        // The clicks the commands sound, and not one for a step (a sound may
        // start late: Firefox's audio takes a moment to start).
        await page.waitForFunction(n => window.__sounds.filter(s => s.seconds < 0.5).length >= n, { timeout: 15000 }, clicked)
          .catch(() => {});
        await new Promise(r => setTimeout(r, 500));
        assert.equal(await clicks(page), clicked, 'the steps sound nothing');
        // Every sheet in the history, newest first, as the whole run replays.
        const whole = await page.evaluate(() => history.state.run);
        const all = rolls(['--replay', whole]);
        assert.equal(all.length, commands.length);
        const drawn = await entries(page);
        assert.deepEqual(drawn.map(e => e.lines), all.map(s => LINES.map(id => s[id])).reverse());
        assert.deepEqual(drawn.map(e => e.made), all.map((s, i) => `Sheet ${i + 1}: ${maker(commands[i], s)}`).reverse());
        for (const [i, e] of [...drawn].reverse().entries())
          assert.deepEqual(rolls(['--replay', e.link]).at(-1), all[i], `the link of sheet ${i + 1}`);
        assert.deepEqual(drawn.map(e => e.current), drawn.map((_, i) => drawn.length - 1 - i === shownIndex));
        // Replaced, never pushed: the browser's Back still leaves the page.
        assert.equal(await page.evaluate(() => history.length), before);
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }

  test('a reload brings back the same run and sheet silently; the address alone opens the sheet it names', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 0);
      const page = await open(ctx, `?seed=${seed}`);
      assert.ok(await page.evaluate(() => window.__sounds.some(sound => sound.seconds > 1)), 'the first surge roars');
      for (const press of ['s', 'd', 's'])
        await rolled(page, () => presses[press](page));
      await steps['Alt+Left'](page);
      await steps['Alt+Left'](page);
      await settled(page);
      const was = { address: await address(page), sheet: await sheet(page), history: await entries(page), position: await position(page) };
      assert.equal(was.position, 'Sheet 2 of 4');
      await reload(page);
      assert.deepEqual({ address: await address(page), sheet: await sheet(page), history: await entries(page),
                         position: await position(page) }, was);
      assert.deepEqual(await page.evaluate(() => window.__sounds), [], 'silently');
      // Rolling on adds at the end of the whole run.
      await rolled(page, () => presses.s(page));
      assert.equal(await position(page), 'Sheet 5 of 5');
      assert.deepEqual(await sheet(page), rolls(['--replay', await address(page)])[4]);

      // A bookmark holds the address only: it opens the sheet it names, as
      // the last of its run.
      const tab = await open(ctx, '?r=' + was.address);
      assert.deepEqual(await sheet(tab), was.sheet);
      assert.equal(await position(tab), 'Sheet 2 of 2');
      assert.deepEqual(await entries(tab), was.history.slice(-2).map(e => ({ ...e, current: e.made.startsWith('Sheet 2') })));
      assert.deepEqual(await tab.evaluate(() => window.__sounds), [], 'silently');
      assert.equal(await message(tab), '');
      assert.deepEqual([...page.errors, ...tab.errors], []);
    } finally {
      await ctx.close();
    }
  });

  // References as `roll --replay` reads them, and as it refuses them.
  const references = [
    { r: '42-2sd3s', good: true },
    { r: '7-3S2D', good: true },
    { r: '4294967295-d', good: true },
    { r: '42-3s-00000000', why: /^The reference 42-3s-00000000 cannot be shown here: a different effect list is in use: / },
    { r: '', why: /^Invalid reference '': / },
    { r: 'x-3s', why: /^Invalid reference 'x-3s': / },
    { r: '42-0s', why: /^Invalid reference '42-0s': / },
    { r: '42-3q', why: /^Invalid reference '42-3q': / },
    { r: '42-3s-12', why: /^Invalid reference '42-3s-12': / },
    { r: '4294967296-s', why: /^Invalid reference '4294967296-s': / },
    { r: '<b>1</b>', why: /^Invalid reference '<b>1<\/b>': / },
  ];
  for (const c of references) {
    test(`?r=${c.r || '(empty)'} ${c.good ? 'opens every sheet it names' : 'gives the command line\'s reason, and no sheet'}`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, '?r=' + encodeURIComponent(c.r));
        const run = replay(c.r);
        if (c.good) {
          assert.equal(run.status, 0, run.stderr);
          const all = run.sheets;
          assert.deepEqual(await sheet(page), all.at(-1));
          assert.deepEqual((await entries(page)).map(e => e.lines), all.map(s => LINES.map(id => s[id])).reverse());
          assert.equal(await message(page), '');
          // The address takes the reference's shortest form, with the list's fingerprint.
          assert.deepEqual(rolls(['--replay', await address(page)]), all);
        } else {
          assert.equal(run.status, 2);
          const why = run.stderr.split('\n')[0].replace(/^quillovar: (invalid reference '[^']*': )?/, '').replace(/\.$/, '');
          const said = await message(page);
          assert.match(said, c.why);
          assert.ok(said.includes(`: ${why}. Surge or Dweomer begins a new run.`), `${said} gives: ${why}`);
          assert.deepEqual(await sheet(page), { target: 'None', duration: 'None', special: 'No', effect: 'None' });
          assert.deepEqual(await entries(page), []);
          assert.equal(await page.$eval('#message', element => element.children.length), 0);
          // The next command begins a run of its own, seeded from the clock.
          await rolled(page, () => presses.s(page));
          assert.deepEqual(await sheet(page), rolls(['--replay', await address(page)])[0]);
          const seed = await page.$eval('#seed a', link => new URL(link.href).searchParams.get('seed'));
          assert.match(await address(page), new RegExp(`^${seed}-s-[0-9a-f]{8}$`));
        }
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }

  test('a long run opens, shows its newest sheets first, and draws older ones on demand', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?r=3-3000s7d');
      assert.equal(await position(page), 'Sheet 3007 of 3007');
      assert.equal((await entries(page)).length, 50);
      assert.equal(await visible(page, 'older'), true);
      await page.click('#older');
      const drawn = await entries(page);
      assert.equal(drawn.length, 100);
      assert.match(drawn.at(-1).made, /^Sheet 2908: Surge$/);
      const all = rolls(['--replay', await address(page)]);
      assert.deepEqual(drawn.at(-1).lines, LINES.map(id => all[2907][id]));
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('a live run of 5,000 sheets keeps a page of entries, with short links, and its long link opens it', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=9');
      await page.click('#sound'); // no roar to wait for
      // Surge and Dweomer by turns: a reference of a letter a command.
      await page.evaluate(() => {
        for (let i = 1; i < 5000; ++i)
          window.dispatchEvent(new KeyboardEvent('keydown', { key: i % 2 ? 'd' : 's' }));
      });
      await page.waitForFunction(() => document.getElementById('position').textContent === 'Sheet 5000 of 5000',
                                 { timeout: 120000 });
      const drawn = () => page.$$eval('#history li', items => items.length);
      assert.equal(await drawn(), 50);
      assert.equal(await visible(page, 'older'), true);
      // No link holds the run until it is about to be used, and each shows
      // a short text.
      assert.deepEqual(await page.$$eval('#history a', links => links.filter(link =>
        link.getAttribute('href') !== '' || link.textContent.length > 40).length), 0);
      // Older entries on demand; the next roll keeps a page again.
      await page.click('#older');
      assert.equal(await drawn(), 100);
      await rolled(page, () => presses.s(page));
      assert.equal(await drawn(), 50);
      assert.equal(await position(page), 'Sheet 5001 of 5001');

      // The newest entry's link, written when focused, holds the reference
      // in its fragment, too long for a request line; the address names it
      // too, once the burst of rolls lets it.
      const href = await page.$eval('#history li a', link => { link.focus(); return link.href; });
      const reference = linked(href);
      assert.ok(reference.length > 2048, `${reference.length} characters`);
      assert.equal(new URL(href).search, '');
      await page.waitForFunction(r => new URLSearchParams(location.hash.slice(1)).get('r') === r, { timeout: 20000 },
                                 reference);
      const replayed = replay(reference);
      assert.equal(replayed.status, 0, replayed.stderr);
      const all = replayed.sheets;
      assert.equal(all.length, 5001);
      assert.deepEqual(await sheet(page), all.at(-1));
      // It opens the same sheet in a tab of its own.
      const tab = await open(ctx, new URL(href).pathname.slice(1) + new URL(href).hash);
      assert.equal(await position(tab), 'Sheet 5001 of 5001');
      assert.deepEqual(await sheet(tab), all.at(-1));
      assert.equal(await message(tab), '');
      assert.deepEqual([...page.errors, ...tab.errors], []);
    } finally {
      await ctx.close();
    }
  });

  test('each entry\'s Copy copies its sheet, and a click on its link shows it here', async () => {
    const ctx = await context();
    try {
      if (!firefox)
        await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      const page = await open(ctx, '?seed=2');
      await rolled(page, () => presses.d(page));
      await rolled(page, () => presses.s(page));
      // The second sheet, as `roll --replay` of its reference makes it.
      const second = (await entries(page)).slice(1).reverse()[1];
      const want = copyText(rolls(['--replay', second.link]).at(-1));
      // Entries stand newest first: the second is sheet 2.
      await page.click('#history li:nth-child(2) button');
      assert.equal(await clipboard(page, want), want);
      await page.waitForFunction(() => document.querySelector('#history li:nth-child(2) .copied').getClientRects().length > 0);
      const url = page.url();
      await page.evaluate(() => { window.__samePage = true; });
      await page.click('#history li:nth-child(3) a');
      await page.waitForFunction(() => document.getElementById('position').textContent === 'Sheet 1 of 3');
      assert.equal(await page.evaluate(() => window.__samePage), true, 'no new page');
      assert.deepEqual(await sheet(page), rolls(['--replay', await address(page)])[0]);
      assert.notEqual(page.url(), url);
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  // Share: the share sheet where the browser has one, otherwise the clipboard.
  const shares = [
    { name: 'sends the link through the share sheet', share: 'ok', sent: true, copied: false },
    { name: 'copies the link where there is no share sheet', share: null, sent: false, copied: true },
    { name: 'copies the link when the share sheet refuses', share: 'NotAllowedError', sent: true, copied: true },
    { name: 'does nothing more when the user closes the share sheet', share: 'AbortError', sent: true, copied: false },
  ];
  for (const c of shares) {
    test(`Share ${c.name}`, async () => {
      const ctx = await context();
      try {
        if (!firefox)
          await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        const page = await ctx.newPage();
        page.errors = [];
        page.on('pageerror', error => page.errors.push(error.message));
        await page.evaluateOnNewDocument(instrument);
        await page.evaluateOnNewDocument(share => {
          window.__shared = [];
          delete Navigator.prototype.share;
          if (share !== null)
            Object.defineProperty(navigator, 'share', {
              value: async data => {
                window.__shared.push(data.url);
                if (share !== 'ok')
                  throw new DOMException('refused', share);
              },
            });
        }, c.share);
        await page.goto(base + '?seed=4');
        await ready(page);
        await page.evaluate(() => navigator.clipboard.writeText('before'));
        await rolled(page, () => presses.s(page));
        await steps['click Back'](page);
        await settled(page);
        await page.click('#share');
        const link = page.url();
        assert.match(link, /\?r=4-s-[0-9a-f]{8}$/);
        if (c.copied) {
          // The sheet's four lines, then its link.
          const copied = copyText(rolls(['--seed', '4'])[0]) + link + '\r\n';
          assert.equal(await clipboard(page, copied), copied);
          await page.waitForFunction(() => document.getElementById('shared').getClientRects().length > 0);
        } else {
          await settled(page);
          assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'before');
        }
        assert.deepEqual(await page.evaluate(() => window.__shared), c.sent ? [link] : []);
        assert.equal(await message(page), '');
        assert.deepEqual(page.errors, []);
      } finally {
        await ctx.close();
      }
    });
  }
});
