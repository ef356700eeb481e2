// The browser edition in Debian's headless Chromium or Firefox ESR, with the
// desktop program's command line as the oracle.
//
//   QUILLOVAR_CLI=build/app/quillovar QUILLOVAR_SITE=build-web/site node --test browser.test.mjs
//
// QUILLOVAR_BROWSER=firefox runs the same tests in Firefox, over WebDriver
// BiDi; the few that need Chromium's DevTools protocol say so in their names
// and are skipped there.  Firefox needs a sound server for its audio context
// to start (run.sh starts one with a null sink).
// QUILLOVAR_SCREENSHOT, when set, is where the phone screenshot goes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const CLI = resolve(process.env.QUILLOVAR_CLI || join(here, '../../build/app/quillovar'));
const SITE = resolve(process.env.QUILLOVAR_SITE || join(here, '../../build-web/site'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const BROWSER = process.env.QUILLOVAR_BROWSER || 'chromium';
const firefox = BROWSER === 'firefox';
// For the tests that only Chromium's DevTools protocol can run.
const devtoolsOnly = firefox ? 'needs the DevTools protocol, which Firefox lacks' : false;
const OWN = join(here, 'fixtures/own.txt');
const LINES = ['target', 'duration', 'special', 'effect'];

// ---- The oracle --------------------------------------------------------------

// Runs the desktop program in `cwd` (by default the site, beside the shipped
// Surges.txt); its standard output.
// Lists shared on this machine (an installed package's) stay out of it: it
// reads the list named or the one in `cwd`, as the page reads only its own.
const unshared = join(tmpdir(), 'quillovar-no-shared-lists');
function cli(args, cwd = SITE) {
  const env = { ...process.env, XDG_DATA_HOME: unshared, XDG_DATA_DIRS: unshared };
  const run = spawnSync(CLI, args, { cwd, encoding: 'utf8', env });
  if (run.error)
    throw run.error;
  if (run.status !== 0 && !(args[0] === 'check' && run.status === 1))
    throw new Error(`quillovar ${args.join(' ')}: exit ${run.status}\n${run.stderr}`);
  return run.stdout;
}

// The sheets of `roll --json`, as {target, duration, special, effect}.
function rolls(args, cwd) {
  return cli(['roll', '--json', ...args], cwd).trim().split('\n').map(line => JSON.parse(line));
}

// A sheet as Copy puts it on the clipboard: each line behind its label and
// ended by CR LF, the lines exactly as `roll --json` keeps them.  (roll's
// text drops the line break that ends a Special line with items.)
function copyText(sheet) {
  return `Target: ${sheet.target}\r\nDuration: ${sheet.duration}\r\nSpecial: ${sheet.special}\r\nEffect: ${sheet.effect}\r\n`;
}

// ---- The browser ---------------------------------------------------------------

// Watches the page from before its scripts run: when the lines change, and
// every sound it starts (with its length) and when that sound ended.
function instrument() {
  window.__shownAt = [];
  let armed = false;
  document.addEventListener('DOMContentLoaded', () => { armed = true; });
  new MutationObserver(records => {
    for (const record of records)
      if (armed && record.target.id === 'target')
        window.__shownAt.push(performance.now());
  }).observe(document, { childList: true, subtree: true });
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', event => {
    window.__violations.push(`${event.effectiveDirective || event.violatedDirective} ${event.blockedURI}`);
  });
  window.__sounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const sound = { seconds: this.buffer.duration, started: performance.now(), ended: null };
    window.__sounds.push(sound);
    this.addEventListener('ended', () => { sound.ended = performance.now(); });
    return start.apply(this, args);
  };
}

let browser, profile, server, base;

// Both browsers play sound without a press first, as the Chromium flag and
// Firefox's autoplay prefs allow, so that a roar at start-up is heard.
const LAUNCH = {
  chromium: () => ({
    executablePath: CHROMIUM,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  }),
  firefox: () => ({
    browser: 'firefox',
    executablePath: FIREFOX,
    extraPrefsFirefox: {
      // The async clipboard without its paste menu, as in Firefox's own
      // tests: BiDi's permission call refuses clipboard-read.
      'dom.events.asyncClipboard.readText': true,
      'dom.events.testing.asyncClipboard': true,
      'media.autoplay.default': 0,
      'media.autoplay.block-webaudio': false,
      'browser.shell.checkDefaultBrowser': false,
      'app.update.enabled': false,
    },
  }),
};

before(async () => {
  profile = mkdtempSync(join(tmpdir(), `quillovar-${BROWSER}-`));
  server = await serve(SITE, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...LAUNCH[BROWSER]() });
});

after(async () => {
  await browser?.close();
  server?.close();
  server?.closeAllConnections();
  if (profile)
    rmSync(profile, { recursive: true, force: true });
});

// A fresh profile-like context: its own storage, service workers and caches.
async function context() {
  return browser.createBrowserContext();
}

async function ready(page) {
  await page.waitForFunction(
    () => performance.getEntriesByName('quillovar-first-surge').length === 1 && !document.getElementById('surge').disabled,
    { timeout: 20000 });
}

async function open(ctx, query = '', { origin = base, viewport = null } = {}) {
  const page = await ctx.newPage();
  if (viewport)
    await page.setViewport(firefox ? { width: viewport.width, height: viewport.height,
                                       deviceScaleFactor: viewport.deviceScaleFactor || 1 } : viewport);
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  await page.evaluateOnNewDocument(instrument);
  await page.goto(origin + query);
  await ready(page);
  return page;
}

async function reload(page) {
  await page.reload();
  await ready(page);
}

// A new visit in the same tab, at `query`: no run comes with it.
async function revisit(page, query) {
  await page.goto(new URL(query, page.url()).href);
  await ready(page);
}

function sheet(page) {
  return page.evaluate(ids => Object.fromEntries(ids.map(id => [id, document.getElementById(id).textContent])), LINES);
}

const shown = page => page.evaluate(() => window.__shownAt.length);

// Runs `action` and waits until the lines have been written again.
async function rolled(page, action) {
  const before = await shown(page);
  await action();
  await page.waitForFunction(n => window.__shownAt.length > n, { timeout: 20000 }, before);
}

// The ways of giving a command, as in the window: keys in either case, with
// or without Alt, and the buttons.
const presses = {
  's': page => page.keyboard.press('s'),
  'S': page => page.keyboard.press('S'),
  'Alt+S': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('s'); await page.keyboard.up('Alt'); },
  'click Surge': page => page.click('#surge'),
  'd': page => page.keyboard.press('d'),
  'D': page => page.keyboard.press('D'),
  'Alt+D': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('d'); await page.keyboard.up('Alt'); },
  'click Dweomer': page => page.click('#dweomer'),
};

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

// ---- Copy ---------------------------------------------------------------------

async function clipboard(page, want) {
  // The write may land a moment after the click.
  await page.waitForFunction(want => navigator.clipboard.readText().then(text => text === want), { timeout: 15000 }, want)
    .catch(() => {});
  return page.evaluate(() => navigator.clipboard.readText());
}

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

// ---- Sounds -------------------------------------------------------------------

const clicks = page => page.evaluate(() => window.__sounds.filter(sound => sound.seconds < 0.5).length);

// A seed whose surge number `at` (0 the start-up one) wakes a dreadful being
// and whose earlier surges do not: candidates from the command line's text,
// confirmed by the module's own roar count.
async function roaringSeed(ctx, at) {
  const dreadful = /dragon|pitfiend|tarrasque/i;
  const candidates = [];
  for (let seed = 0; candidates.length < 3 && seed < 3000; ++seed) {
    const texts = rolls(['--seed', String(seed), '--count', String(at + 1)]).map(JSON.stringify);
    if (dreadful.test(texts[at]) && !texts.slice(0, at).some(text => dreadful.test(text)))
      candidates.push(seed);
  }
  const scout = await open(ctx, '?seed=0');
  const seed = await scout.evaluate(async (candidates, at) => {
    const list = new Uint8Array(await (await fetch('Surges.txt')).arrayBuffer());
    for (const seed of candidates) {
      const module = await createQuillovar();
      module._qv_seed(seed);
      module.HEAPU8.set(list, module._qv_input(list.length));
      module._qv_use_input();
      const roars = [];
      for (let i = 0; i <= at; ++i) {
        module._qv_surge();
        roars.push(module._qv_roars());
      }
      if (roars[at] > 0 && roars.slice(0, at).every(n => n === 0))
        return seed;
    }
    return null;
  }, candidates, at);
  await scout.close();
  assert.notEqual(seed, null, `no roar among ${candidates}`);
  return seed;
}

describe('sounds', () => {
  test('a press on Surge clicks, the key S does not; every Dweomer clicks', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1');
      assert.equal(await clicks(page), 0, 'no click at start-up');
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

  test('an audio context that takes 1.5 s to start still sounds the first click and the first roar', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 1);
      const page = await ctx.newPage();
      page.errors = [];
      page.on('pageerror', error => page.errors.push(error.message));
      await page.evaluateOnNewDocument(instrument);
      // As Firefox's: suspended at first, running 1.5 s after it is asked.
      await page.evaluateOnNewDocument(() => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(...args) {
            super(...args);
            this.suspend();
            this.slowStart = null;
          }
          resume() {
            this.slowStart ??= new Promise(r => setTimeout(r, 1500)).then(() => super.resume());
            return this.slowStart;
          }
        };
      });
      // The start-up surge is silent; the first press clicks and roars.
      await page.goto(`${base}?seed=${seed}`);
      await ready(page);
      assert.deepEqual(await page.evaluate(() => window.__sounds), [], 'start-up is silent');
      await rolled(page, () => presses['click Surge'](page));
      assert.deepEqual(await sheet(page), rolls(['--seed', String(seed), '--count', '2'])[1]);
      const sounds = await page.evaluate(() => window.__sounds);
      assert.ok(sounds.some(sound => sound.seconds < 0.5), `the first click sounds: ${JSON.stringify(sounds)}`);
      const roar = sounds.find(sound => sound.seconds > 1);
      assert.ok(roar && roar.ended !== null, `the first roar plays to its end: ${JSON.stringify(sounds)}`);
      const shownAt = await page.evaluate(() => window.__shownAt.at(-1));
      assert.ok(shownAt >= roar.started + roar.seconds * 1000 * 0.95, 'the lines change after the roar');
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
});

// ---- Effect lists --------------------------------------------------------------

const listName = page => page.$eval('#list-name', element => element.textContent);
const message = page => page.$eval('#message', element => element.textContent);

// Picks the file as a user does, with the "Use my own list…" button and
// the file chooser it opens, or straight into the file input.  A list taken
// into use begins a new run, with a surge: unless told it is refused, this
// waits for it too.
async function upload(page, path, { button = false, newRun = true } = {}) {
  const input = await page.$('#own-list-file');
  const address = await page.evaluate(() => location.search);
  const before = await page.evaluate(() => [document.getElementById('list-name').textContent,
                                            document.getElementById('message').textContent].join('|'));
  if (button) {
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click('#own-list')]);
    await chooser.accept([path]);
  } else {
    await input.uploadFile(path);
  }
  await page.waitForFunction(before => [document.getElementById('list-name').textContent,
                                        document.getElementById('message').textContent].join('|') !== before,
                             { timeout: 10000 }, before);
  if (newRun)
    await page.waitForFunction(address => location.search !== address, { timeout: 20000 }, address);
}

// The page's rolls from a fresh start with `query`: start-up and `count` - 1 presses of S.
async function sequence(page, count) {
  const seen = [await sheet(page)];
  while (seen.length < count) {
    await rolled(page, () => presses.s(page));
    seen.push(await sheet(page));
  }
  return seen;
}

function scratch() {
  return mkdtempSync(join(tmpdir(), 'quillovar-lists-'));
}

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

  test('a picked table is offered for import: as written it is check\'s list, imported it is `quillovar import`\'s', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      const table = join(dir, 'd20.md');
      cpSync(join(here, '../cli/fixtures/tables/table.md'), table);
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
      assert.equal(await page.$eval('#report', element => element.textContent), cli(['check', 'd20.md'], dir));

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

  test('the check report is check\'s, folds included, and stops after a thousand findings', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      // One finding on 14 lines: 10 shown one by one, then one fold.
      const folded = join(dir, 'folded.txt');
      writeFileSync(folded, Array.from({ length: 14 }, (_, i) =>
        String(i + 1).padStart(4, '0') + ' The %colour% of the %caster%.\r\n').join(''), 'latin1');
      // 1,500 different findings: the first thousand, then their count.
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
      const all = cli(['check', 'many.txt'], dir).trimEnd().split('\n');
      assert.equal(all.length, 1501); // every finding, and the count of templates
      assert.deepEqual(lines.slice(0, 1000), all.slice(0, 1000));
      assert.equal(lines[1000], '500 more findings are not shown here: `quillovar check` lists every one.');
      assert.equal(lines[1001], all[1500]);
      assert.equal(lines.length, 1002);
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

// ---- The run's history, the address and Share ------------------------------------

const address = page => page.evaluate(() => new URLSearchParams(location.search).get('r'));
const position = page => page.$eval('#position', element => element.textContent);

// The history as drawn, newest first: each entry's heading, lines and link.
function entries(page) {
  return page.$$eval('#history li', items => items.map(item => ({
    made: item.querySelector('.made').textContent,
    lines: [...item.querySelectorAll('dd')].map(line => line.textContent),
    link: new URL(item.querySelector('a').href).searchParams.get('r'),
    current: item.getAttribute('aria-current') === 'true',
  })));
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
        const run = spawnSync(CLI, ['roll', '--json', '--replay', c.r],
                              { cwd: SITE, encoding: 'utf8', env: { ...process.env, XDG_DATA_HOME: unshared, XDG_DATA_DIRS: unshared } });
        if (c.good) {
          assert.equal(run.status, 0, run.stderr);
          const all = run.stdout.trim().split('\n').map(line => JSON.parse(line));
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
          assert.equal(await clipboard(page, link), link);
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

// ---- Offline ---------------------------------------------------------------------

test('once loaded, the page rolls with no network and no server', async () => {
  const own = await serve(SITE, 0);
  const origin = `http://127.0.0.1:${own.address().port}/`;
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=11', { origin });
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    own.close();
    own.closeAllConnections();
    if (!firefox) // BiDi has no offline switch; with the server gone there is no network to reach
      await page.setOfflineMode(true);
    await page.goto(origin + '?seed=12');
    await ready(page);
    assert.deepEqual(await sequence(page, 3), rolls(['--seed', '12', '--count', '3']));
    await rolled(page, () => presses.d(page));
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
    own.close();
  }
});

test('the visit after the first keeps the check for later: offline, a picked list is checked as check does', async () => {
  const own = await serve(SITE, 0);
  const origin = `http://127.0.0.1:${own.address().port}/`;
  const dir = scratch();
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=11', { origin });
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const kept = () => page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find(name => name.startsWith('quillovar-')));
      return (await Promise.all(['quillovar-tools.js', 'quillovar-tools.wasm'].map(file => cache.match(file))))
        .every(Boolean);
    });
    assert.equal(await kept(), false, 'the first visit leaves the tools to later');
    await revisit(page, '?seed=12');
    for (let waited = 0; waited < 200 && !await kept(); ++waited)
      await new Promise(resolve => setTimeout(resolve, 100));
    assert.equal(await kept(), true, 'the second visit keeps the tools');
    own.close();
    own.closeAllConnections();
    if (!firefox)
      await page.setOfflineMode(true);
    await revisit(page, '?seed=13');
    const list = join(dir, 'mine.txt');
    writeFileSync(list, '0001 Rock&Roll plays.\r\nRain falls.\r\n');
    await upload(page, list);
    assert.match(await listName(page), /mine\.txt, your own list, 2 templates/);
    assert.equal(await page.$eval('#report', element => element.textContent), cli(['check', 'mine.txt'], dir));
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
    own.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('once loaded on a screen of 2 device pixels to the pixel, the logo stays sharp with no network', async () => {
  const own = await serve(SITE, 0);
  const origin = `http://127.0.0.1:${own.address().port}/`;
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=11', { origin, viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } });
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    own.close();
    own.closeAllConnections();
    await page.goto(origin + '?seed=12');
    await ready(page);
    await page.waitForFunction(() => document.getElementById('logo').complete);
    const src = await page.$eval('#logo', image => image.currentSrc);
    assert.match(src, /\/logo-2x\.png$/);
    // The picture itself, read with no density, from the offline copy.
    const pixels = await page.evaluate(src => new Promise((done, fail) => {
      const image = new Image();
      image.onload = () => done([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => fail(new Error(`${src} does not load`));
      image.src = src;
    }), src);
    assert.deepEqual(pixels, [656, 104]);
    assert.deepEqual(await sheet(page), rolls(['--seed', '12'])[0]);
  } finally {
    await ctx.close();
    own.close();
  }
});

// A copy of the site on a server of its own, for tests that change files.
async function ownSite() {
  const dir = scratch();
  const site = join(dir, 'site');
  cpSync(SITE, site, { recursive: true });
  const server = await serve(site, 0);
  return {
    site,
    origin: `http://127.0.0.1:${server.address().port}/`,
    close() {
      server.close();
      server.closeAllConnections();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

test('under the service worker, only the page\'s own address opens the page', async () => {
  const own = await ownSite();
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=1', { origin: own.origin });
    await controlled(page);
    const visits = [
      { path: 'Surges.txt', status: 200, type: /^text\/plain/ },
      // Firefox saves a manifest it is sent to as a download, and shows nothing.
      ...firefox ? [] : [{ path: 'manifest.webmanifest', status: 200, type: /^application\/manifest\+json/ }],
      { path: 'no/such/page', status: 404, type: /^text\/plain/ },
      { path: 'index.html?seed=2', status: 200, type: /^text\/html/ },
    ];
    for (const visit of visits) {
      const response = await page.goto(own.origin + visit.path);
      assert.equal(response.status(), visit.status, visit.path);
      assert.match(response.headers()['content-type'], visit.type, visit.path);
      assert.equal(await page.evaluate(() => document.getElementById('surge') !== null), visit.type.test('text/html'),
                   `${visit.path} shows the page only where it is the page`);
    }
    await ready(page);
    assert.deepEqual(await sheet(page), rolls(['--seed', '2'])[0]);
  } finally {
    await ctx.close();
    own.close();
  }
});

test('a new version on the server is announced, and Reload opens it at the same address', async () => {
  const own = await ownSite();
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=5', { origin: own.origin });
    await controlled(page);
    assert.equal(await page.$eval('#update', element => element.hidden), true, 'no offer on the first visit');
    // A new upload: another page and another cache version.
    const index = join(own.site, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('Ambermote Surge Roller', 'Ambermote Surge Roller, new'));
    const worker = join(own.site, 'sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/quillovar-[0-9a-f]+/, 'quillovar-0123456789abcdef'));
    await reload(page);
    assert.equal(await page.$eval('#title', element => element.textContent), 'Ambermote Surge Roller',
                 'the offline copy serves the visit');
    await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 20000 });
    assert.match(await page.$eval('#update', element => element.textContent), /A new version of Quillovar is ready/);
    await Promise.all([page.waitForNavigation(), page.click('#reload')]);
    await ready(page);
    assert.equal(await page.$eval('#title', element => element.textContent), 'Ambermote Surge Roller, new');
    assert.match(new URL(page.url()).search, /^\?r=5-s-[0-9a-f]{8}$/);
    assert.deepEqual(await sheet(page), rolls(['--seed', '5'])[0]);
    assert.equal(await page.$eval('#update', element => element.hidden), true);
  } finally {
    await ctx.close();
    own.close();
  }
});

// ---- At the table: what a phone user expects ------------------------------------

const pressed = (page, id) => page.$eval(`#${id}`, element => element.getAttribute('aria-pressed'));
const visible = (page, id) => page.$eval(`#${id}`, element => element.getClientRects().length > 0);

describe('at the table', () => {
  test('Copy shows that it copied, for a moment', async () => {
    const ctx = await context();
    try {
      if (!firefox)
        await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      const page = await open(ctx, '?seed=2');
      assert.equal(await visible(page, 'copied'), false);
      await page.click('#copy');
      await page.waitForFunction(() => document.getElementById('copied').getClientRects().length > 0, { timeout: 10000 });
      assert.equal(await page.$eval('#copied', element => element.textContent), 'Copied');
      await page.waitForFunction(() => document.getElementById('copied').getClientRects().length === 0, { timeout: 10000 });
    } finally {
      await ctx.close();
    }
  });

  test('during the roar the pressed button shows busy, and presses meanwhile run after it, in order', async () => {
    const ctx = await context();
    try {
      const seed = await roaringSeed(ctx, 1);
      const expected = rolls(['--seed', String(seed), '--count', '4']);
      const page = await open(ctx, `?seed=${seed}`);
      const before = await shown(page);
      await page.click('#surge');
      await page.waitForFunction(() => document.getElementById('surge').classList.contains('busy'), { timeout: 10000 });
      assert.equal(await page.$eval('#surge', element => element.getAttribute('aria-busy')), 'true');
      assert.equal(await page.$eval('#sheet', element => element.getAttribute('aria-busy')), 'true');
      const roarAt = await page.evaluate(() => performance.now());
      await presses.s(page);
      await presses.s(page);
      assert.deepEqual(await sheet(page), expected[0], 'the lines wait for the roar');
      await page.waitForFunction(n => window.__shownAt.length >= n + 3, { timeout: 30000 }, before);
      assert.deepEqual(await sheet(page), expected[3], 'the two presses ran after the roar');
      const shownAt = await page.evaluate(() => window.__shownAt.slice(-3));
      assert.ok(shownAt[0] > roarAt + 1000, 'no roll overtook the roar');
      assert.equal(await page.$eval('#sheet', element => element.getAttribute('aria-busy')), null);
      assert.equal(await page.$eval('#surge', element => element.getAttribute('aria-busy')), null);
      assert.equal(await page.$eval('#surge', element => element.classList.contains('busy')), false);
    } finally {
      await ctx.close();
    }
  });

  test('the sound switch: on by default, one press turns it off, kept over a visit', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1');
      assert.equal(await pressed(page, 'sound'), 'true');
      await page.click('#sound');
      assert.equal(await pressed(page, 'sound'), 'false');
      await rolled(page, () => presses['click Dweomer'](page));
      await new Promise(r => setTimeout(r, 500));
      assert.deepEqual(await page.evaluate(() => window.__sounds), [], 'silent');
      const seed = await roaringSeed(ctx, 0);
      await page.goto(`${base}?seed=${seed}`);
      await ready(page);
      assert.equal(await pressed(page, 'sound'), 'false', 'kept');
      assert.deepEqual(await sheet(page), rolls(['--seed', String(seed)])[0]);
      assert.deepEqual(await page.evaluate(() => window.__sounds), [], 'the roar is not played');
      await page.click('#sound');
      await rolled(page, () => presses['click Dweomer'](page));
      await page.waitForFunction(() => window.__sounds.length > 0, { timeout: 15000 });
    } finally {
      await ctx.close();
    }
  });

  test('the screen-awake switch: off by default, holds a wake lock while on, kept over a visit', async () => {
    const ctx = await context();
    try {
      const page = await ctx.newPage();
      page.errors = [];
      page.on('pageerror', error => page.errors.push(error.message));
      await page.evaluateOnNewDocument(instrument);
      // A wake lock that only counts, as a headless browser has no screen.
      await page.evaluateOnNewDocument(() => {
        window.__locks = { requested: 0, released: 0 };
        Object.defineProperty(navigator, 'wakeLock', {
          value: {
            async request(type) {
              if (type !== 'screen')
                throw new TypeError(type);
              ++window.__locks.requested;
              const lock = new EventTarget();
              lock.release = async () => { ++window.__locks.released; lock.dispatchEvent(new Event('release')); };
              return lock;
            },
          },
        });
      });
      await page.goto(base + '?seed=1');
      await ready(page);
      const locks = () => page.evaluate(() => window.__locks);
      assert.equal(await pressed(page, 'awake'), 'false');
      assert.deepEqual(await locks(), { requested: 0, released: 0 });
      await page.click('#awake');
      assert.equal(await pressed(page, 'awake'), 'true');
      await page.waitForFunction(() => window.__locks.requested === 1);
      await reload(page);
      assert.equal(await pressed(page, 'awake'), 'true', 'kept');
      await page.waitForFunction(() => window.__locks.requested === 1, { timeout: 10000 });
      await page.click('#awake');
      await page.waitForFunction(() => window.__locks.released === 1, { timeout: 10000 });
      assert.equal(await pressed(page, 'awake'), 'false');
      assert.equal(await message(page), '');
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
    }
  });

  test('single-key shortcuts can be switched off; Alt+S and Alt+D still work', async () => {
    const expected = rolls(['--seed', '5', '--count', '3']);
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=5');
      assert.equal(await pressed(page, 'single-keys'), 'true');
      await page.click('#single-keys');
      assert.equal(await pressed(page, 'single-keys'), 'false');
      assert.equal(await page.$eval('#surge', element => element.getAttribute('aria-keyshortcuts')), 'Alt+S');
      const count = await shown(page);
      await page.keyboard.press('s');
      await page.keyboard.press('d');
      await new Promise(r => setTimeout(r, 300));
      assert.equal(await shown(page), count, 'S and D alone roll nothing');
      await rolled(page, () => presses['Alt+S'](page));
      assert.deepEqual(await sheet(page), expected[1]);
      await revisit(page, '?seed=5');
      assert.equal(await pressed(page, 'single-keys'), 'false', 'kept');
      await page.keyboard.press('s');
      await new Promise(r => setTimeout(r, 300));
      assert.deepEqual(await sheet(page), expected[0]);
      await page.click('#single-keys');
      await rolled(page, () => presses.s(page));
      assert.deepEqual(await sheet(page), expected[1]);
    } finally {
      await ctx.close();
    }
  });

  test('the shipped list can be downloaded as a starting point', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=1');
      const link = await page.$eval('#download-shipped', a => ({ href: a.href, download: a.download, text: a.textContent }));
      assert.equal(link.download, 'Surges.txt');
      assert.equal(new URL(link.href).pathname, '/Surges.txt');
      const bytes = await page.evaluate(href => fetch(href).then(r => r.arrayBuffer()).then(b => [...new Uint8Array(b)]), link.href);
      assert.deepEqual(Buffer.from(bytes), readFileSync(join(SITE, 'Surges.txt')));
    } finally {
      await ctx.close();
    }
  });

  test('text follows the root text size: twice the size, twice the lines and the window', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=97', { viewport: { width: 1600, height: 900 } });
      const measure = () => page.evaluate(() => ({
        effect: parseFloat(getComputedStyle(document.getElementById('effect')).fontSize),
        window: document.getElementById('window').getBoundingClientRect().width,
      }));
      const usual = await measure();
      await page.evaluate(() => { document.documentElement.style.fontSize = '32px'; });
      const large = await measure();
      assert.equal(large.effect, usual.effect * 2);
      assert.equal(large.window, Math.min(1600, usual.window * 2));
    } finally {
      await ctx.close();
    }
  });

  test('on a screen of 2 and 3 device pixels to the pixel, the logo comes at that density', async () => {
    for (const density of [2, 3]) {
      const ctx = await context();
      try {
        const page = await open(ctx, '?seed=1', { viewport: { width: 1280, height: 800, deviceScaleFactor: density } });
        await page.waitForFunction(() => document.getElementById('logo').complete);
        const logo = await page.$eval('#logo', image => ({ src: image.currentSrc, shown: image.width }));
        assert.match(logo.src, new RegExp(`/logo-${density}x\\.png$`));
        assert.equal(logo.shown, 328);
        // The picture itself, read with no density: its pixels.
        const pixels = await page.evaluate(src => new Promise((done, fail) => {
          const image = new Image();
          image.onload = () => done([image.naturalWidth, image.naturalHeight]);
          image.onerror = () => fail(new Error(`${src} does not load`));
          image.src = src;
        }), logo.src);
        assert.deepEqual(pixels, [328 * density, 52 * density]);
      } finally {
        await ctx.close();
      }
    }
  });

  test('a phone held sideways gets the touch layout (Chromium only: touch emulation)', { skip: devtoolsOnly }, async () => {
    const ctx = await context();
    try {
      const sideways = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
      const page = await open(ctx, '?seed=97', { viewport: sideways });
      assert.ok(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), 'a coarse pointer');
      for (const id of ['surge', 'dweomer']) {
        const control = (await controls(page)).find(c => c.name === id);
        assert.ok(control.height >= 64, `${id} is a thumb-sized button: ${JSON.stringify(control)}`);
        assert.ok(control.onTop && control.bottom <= sideways.height, `${id} is reachable`);
      }
      assert.ok(await page.$eval('#effect', e => parseFloat(getComputedStyle(e).fontSize)) >= 15);
    } finally {
      await ctx.close();
    }
  });
});

describe('content security policy', () => {
  const policyOf = page => page.$eval('meta[http-equiv="Content-Security-Policy"]', meta => meta.content);

  test('the page carries a strict policy, and the server sends the same', async () => {
    const ctx = await context();
    try {
      const page = await ctx.newPage();
      const response = await page.goto(base + '?seed=1');
      await ready(page);
      const policy = await policyOf(page);
      assert.equal(response.headers()['content-security-policy'], policy);
      const directives = Object.fromEntries(policy.split(/;\s*/).map(d => { const [k, ...v] = d.split(' '); return [k, v]; }));
      assert.ok(directives['script-src'].includes("'wasm-unsafe-eval'"), policy);
      // Each inline script and style by its own hash, and nothing more: the
      // module's script, the line that starts it, app.js and style.css.
      const hashes = async selector => (await page.$$eval(selector, elements => elements.map(e => e.textContent)))
        .map(text => `'sha256-${createHash('sha256').update(text).digest('base64')}'`).sort();
      const allowed = directive => directives[directive].filter(s => s.startsWith("'sha256-")).sort();
      const scripts = await hashes('script:not([src])');
      assert.equal(scripts.length, 3, 'three inline scripts');
      assert.deepEqual(allowed('script-src'), scripts);
      assert.deepEqual(allowed('style-src'), await hashes('style'));
      assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'/);
      assert.deepEqual(directives['default-src'], ["'none'"]);
    } finally {
      await ctx.close();
    }
  });

  test('under the policy the page rolls, sounds, copies, steps, shares, reads a list and works offline, with no violation', async () => {
    const own = await ownSite();
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=3', { origin: own.origin });
      await rolled(page, () => presses['click Surge'](page));
      await rolled(page, () => presses.d(page));
      await page.click('#copy');
      await page.click('#back');
      await page.click('#share');
      await page.click('#history li:nth-child(2) button');
      await upload(page, OWN);
      await page.waitForFunction(() => window.__sounds.length > 0, { timeout: 15000 }); // sounds played
      assert.deepEqual(await page.evaluate(() => window.__violations), []);
      await controlled(page);
      await reload(page);
      assert.match(await listName(page), /own\.txt, your own list/);
      assert.deepEqual(await page.evaluate(() => window.__violations), [], 'from the offline copy');
      assert.deepEqual(page.errors, []);
    } finally {
      await ctx.close();
      own.close();
    }
  });

  test('without \'wasm-unsafe-eval\' the page cannot start: the policy is applied', async () => {
    const own = await ownSite();
    const ctx = await context();
    try {
      const index = join(own.site, 'index.html');
      const page = readFileSync(index, 'utf8');
      assert.match(page, / 'wasm-unsafe-eval'/);
      writeFileSync(index, page.replace(/ 'wasm-unsafe-eval'/, ''));
      const tab = await ctx.newPage();
      await tab.evaluateOnNewDocument(instrument);
      await tab.goto(own.origin + '?seed=1');
      await tab.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 20000 });
      assert.match(await message(tab), /^Quillovar could not start: /);
      assert.equal(await tab.$eval('#surge', button => button.disabled), true);
      assert.equal(await tab.$eval('#target', element => element.textContent), 'None');
      assert.ok((await tab.evaluate(() => window.__violations)).some(v => v.startsWith('script-src')),
                'a script-src violation was reported');
    } finally {
      await ctx.close();
      own.close();
    }
  });
});

test('the manifest, its icons and the service worker make the page installable (Chromium only: DevTools protocol)', { skip: devtoolsOnly }, async () => {
  // Not in a fresh context, where nothing installs, but on an origin of its own.
  const own = await serve(SITE, 0);
  const page = await open(browser.defaultBrowserContext(), '?seed=1', { origin: `http://127.0.0.1:${own.address().port}/` });
  try {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then(response => response.json()));
    for (const icon of manifest.icons) {
      const size = await page.evaluate(src => new Promise((done, fail) => {
        const image = new Image();
        image.onload = () => done(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => fail(new Error(`${src} does not load`));
        image.src = src;
      }), icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }
  } finally {
    await page.close();
    own.close();
    own.closeAllConnections();
  }
});

test('the install\'s icons are drawn at their sizes, not blown up from the 32-pixel icon', async () => {
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=1');
    const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then(response => response.json()));
    for (const icon of manifest.icons.filter(icon => icon.sizes !== '32x32')) {
      // Blown up, each pixel of the small icon is a block of one colour:
      // the drawn icon has blocks with edges and grain inside them.
      const mixed = await page.evaluate(src => new Promise((done, fail) => {
        const image = new Image();
        image.onload = () => {
          const size = image.naturalWidth, block = size / 32;
          const canvas = document.createElement('canvas');
          canvas.width = canvas.height = size;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          const pixels = new Uint32Array(context.getImageData(0, 0, size, size).data.buffer);
          let mixed = 0;
          for (let by = 0; by < 32; ++by)
            for (let bx = 0; bx < 32; ++bx) {
              const first = pixels[Math.floor(by * block) * size + Math.floor(bx * block)];
              let same = true;
              for (let y = Math.ceil(by * block); same && y < Math.floor((by + 1) * block); ++y)
                for (let x = Math.ceil(bx * block); same && x < Math.floor((bx + 1) * block); ++x)
                  same = pixels[y * size + x] === first;
              mixed += same ? 0 : 1;
            }
          done(mixed);
        };
        image.onerror = () => fail(new Error(`${src} does not load`));
        image.src = src;
      }), icon.src);
      assert.ok(mixed > 50, `${icon.src}: ${mixed} of the 32 x 32 blocks hold more than one colour`);
    }
  } finally {
    await ctx.close();
  }
});

// ---- Layout and accessibility ------------------------------------------------------

// Every visible control and whether it lies wholly inside the viewport, on top.
function controls(page) {
  return page.evaluate(() => [...document.querySelectorAll('button, a[href], input, select, textarea')]
    .filter(element => element.getClientRects().length > 0)
    .map(element => {
      const r = element.getBoundingClientRect();
      const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return {
        name: element.id || element.textContent,
        left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height,
        onTop: top !== null && (top === element || element.contains(top)),
      };
    }));
}

test('on a desktop screen, the window\'s look', async () => {
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=97', { viewport: { width: 1280, height: 800 } });
    await page.waitForFunction(() => [...document.images].every(image => image.complete && image.naturalWidth > 0));
    const look = await page.evaluate(() => {
      const style = selector => getComputedStyle(document.querySelector(selector));
      const box = selector => document.querySelector(selector).getBoundingClientRect();
      return {
        ground: style('body').backgroundColor,
        band: style('#band').backgroundColor,
        rule: style('#rule').backgroundColor,
        title: document.querySelector('#title').textContent,
        captions: [...document.querySelectorAll('#sheet dt')].map(caption => caption.textContent),
        text: ['#target', '#duration', '#special', '#effect', '#sheet dt'].map(selector => style(selector).color),
        logo: [document.querySelector('#logo').naturalWidth, document.querySelector('#logo').naturalHeight],
        width: box('#window').width,
        bandHeight: box('#band').height,
        ruleHeight: box('#rule').height,
        clip: document.querySelector('#copy img').naturalWidth,
      };
    });
    assert.deepEqual(look, {
      ground: 'rgb(0, 0, 0)',
      band: 'rgb(255, 128, 0)',
      rule: 'rgb(255, 128, 0)',
      title: 'Ambermote Surge Roller',
      captions: ['Target:', 'Duration:', 'Special:', 'Effect:'],
      text: Array(5).fill('rgb(255, 255, 255)'),
      logo: [328, 52],
      width: 690,
      bandHeight: 33,
      ruleHeight: 4,
      clip: 16,
    });
  } finally {
    await ctx.close();
  }
});

describe('phone, 390 x 844', () => {
  const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

  for (const seed of [97, 3, 20]) {
    test(`every control comes wholly into the viewport, uncovered, and nothing scrolls sideways (seed ${seed})`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, `?seed=${seed}`, { viewport: phone });
        await rolled(page, () => presses.s(page)); // a history of two sheets
        // The page scrolls up and down: each control, scrolled to, is whole
        // on the screen and not under the bar of commands.
        const count = (await controls(page)).length;
        for (let i = 0; i < count; ++i) {
          await page.evaluate(i => [...document.querySelectorAll('button, a[href], input, select, textarea')]
            .filter(element => element.getClientRects().length > 0)[i].scrollIntoView({ block: 'center' }), i);
          const control = (await controls(page))[i];
          assert.ok(control.left >= 0 && control.right <= phone.width && control.top >= 0 && control.bottom <= phone.height,
                    `${control.name} at ${JSON.stringify(control)}`);
          assert.ok(control.onTop, `${control.name} is covered`);
        }
        await page.evaluate(() => window.scrollTo(0, 0));
        for (const control of (await controls(page)).filter(c => ['surge', 'dweomer', 'copy', 'back', 'forward', 'share'].includes(c.name)))
          assert.ok(control.onTop && control.bottom <= phone.height, `${control.name} is on the first screen`);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= phone.width, 'sideways scroll');
        for (const id of ['surge', 'dweomer'])
          assert.ok((await controls(page)).find(c => c.name === id).height >= 64, `${id} is a thumb-sized button`);
        for (const id of LINES)
          assert.ok(await page.$eval(`#${id}`, e => parseFloat(getComputedStyle(e).fontSize)) >= 15, `#${id} is readable`);
        if (process.env.QUILLOVAR_SCREENSHOT && seed === 97)
          await page.screenshot({ path: process.env.QUILLOVAR_SCREENSHOT });
      } finally {
        await ctx.close();
      }
    });
  }

  // Every visible control lies inside the width, and nothing scrolls sideways.
  async function fitsSideways(page, width) {
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, 'sideways scroll');
    for (const control of await controls(page))
      assert.ok(control.left >= 0 && control.right <= width, `${control.name} sticks out sideways`);
    for (const id of ['surge', 'dweomer', 'copy'])
      assert.ok((await controls(page)).find(c => c.name === id).onTop, `${id} is reachable`);
  }

  test('a long file name and a long seed wrap instead of widening the page', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      const path = join(dir, 'a'.repeat(60) + '.txt');
      writeFileSync(path, '0001 A list with a long name: %objects%.\r\n0002 ' + 'Q'.repeat(200) + ' %objects%.\r\n');
      const page = await open(ctx, '?seed=' + '9'.repeat(120), { viewport: phone });
      assert.match(await message(page), /^Invalid seed '9{120}'/);
      await fitsSideways(page, phone.width);
      await upload(page, path);
      assert.match(await listName(page), /a{60}\.txt, your own list, 2 templates/);
      await fitsSideways(page, phone.width);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('lines of 255 characters without a blank wrap instead of widening the page', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      const path = join(dir, 'wide.txt');
      writeFileSync(path, '0001 ' + 'W'.repeat(300) + '\r\n');
      const page = await open(ctx, '?seed=1', { viewport: phone });
      await upload(page, path);
      let effect = '';
      for (let i = 0; i < 12 && !effect.startsWith('WWW'); ++i) {
        await rolled(page, () => presses.s(page));
        effect = (await sheet(page)).effect;
      }
      assert.equal(effect, 'W'.repeat(255));
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= phone.width, 'sideways scroll');
      for (const control of await controls(page))
        assert.ok(control.left >= 0 && control.right <= phone.width, `${control.name} sticks out sideways`);
      for (const id of ['surge', 'dweomer'])
        assert.ok((await controls(page)).find(c => c.name === id).onTop, `${id} is reachable`);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('windows narrower than the desktop layout', () => {
  // 640 is a 1280 px screen at 200 % zoom.
  for (const width of [601, 640, 689, 690, 700]) {
    test(`at ${width} px, nothing scrolls sideways and Copy stays in reach`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, '?seed=97', { viewport: { width, height: 700 } });
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, 'sideways scroll');
        for (const control of await controls(page))
          assert.ok(control.left >= 0 && control.right <= width, `${control.name} sticks out sideways`);
        const copy = (await controls(page)).find(c => c.name === 'copy');
        assert.ok(copy && copy.onTop, 'Copy is reachable');
      } finally {
        await ctx.close();
      }
    });
  }
});

test('the controls are buttons with names, and a new surge is announced (Chromium only: DevTools accessibility tree)', { skip: devtoolsOnly }, async () => {
  const ctx = await context();
  try {
    const page = await open(ctx, '?seed=9');
    const names = [];
    const walk = node => {
      if (node.role === 'button')
        names.push(node.name);
      (node.children || []).forEach(walk);
    };
    walk(await page.accessibility.snapshot());
    for (const name of ['Copy', 'Surge', 'Dweomer', 'Use my own list…', 'Use the shipped list'])
      assert.ok(names.includes(name), `a button named ${name} in ${JSON.stringify(names)}`);
    assert.equal(await page.$eval('#announce', element => element.getAttribute('aria-live')), 'polite');
    await rolled(page, () => presses.s(page));
    const { effect } = await sheet(page);
    await page.waitForFunction(effect => document.getElementById('announce').textContent.includes(effect), {}, effect);
  } finally {
    await ctx.close();
  }
});
