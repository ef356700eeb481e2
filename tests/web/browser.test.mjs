// The browser edition in Debian's headless Chromium, with the desktop
// program's command line as the oracle.
//
//   QUILLOVAR_CLI=build/app/quillovar QUILLOVAR_SITE=build-web/site node --test browser.test.mjs
//
// QUILLOVAR_SCREENSHOT, when set, is where the phone screenshot goes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const CLI = resolve(process.env.QUILLOVAR_CLI || join(here, '../../build/app/quillovar'));
const SITE = resolve(process.env.QUILLOVAR_SITE || join(here, '../../build-web/site'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const OWN = join(here, 'fixtures/own.txt');
const LINES = ['target', 'duration', 'special', 'effect'];

// ---- The oracle --------------------------------------------------------------

// Runs the desktop program in `cwd` (by default the site, beside the shipped
// Surges.txt); its standard output.
function cli(args, cwd = SITE) {
  const run = spawnSync(CLI, args, { cwd, encoding: 'utf8' });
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

before(async () => {
  profile = mkdtempSync(join(tmpdir(), 'quillovar-chromium-'));
  server = await serve(SITE, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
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
    await page.setViewport(viewport);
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
    test(`puts the command line's text, in CR LF form, on the clipboard (seed ${seed})`, async () => {
      // `roll` prints each surge as Copy puts it, with LF, one empty line between surges.
      const first = cli(['roll', '--seed', String(seed)]);
      const both = cli(['roll', '--seed', String(seed), '--count', '2']);
      assert.ok(both.startsWith(first + '\n'));
      const crlf = text => text.replace(/\n/g, '\r\n');
      const ctx = await context();
      try {
        await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        const page = await open(ctx, `?seed=${seed}`);
        await page.click('#copy');
        assert.equal(await clipboard(page, crlf(first)), crlf(first), 'start-up');
        await rolled(page, () => presses.s(page));
        await page.click('#copy');
        const second = crlf(both.slice(first.length + 1));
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

  test('a roar plays to its end before the lines change', async () => {
    const ctx = await context();
    try {
      // A seed whose start-up surge wakes a dreadful being: candidates from
      // the command line's text, confirmed by the module's own roar count.
      const candidates = [];
      for (let seed = 0; candidates.length < 3 && seed < 2000; ++seed)
        if (/dragon|pitfiend|tarrasque/i.test(cli(['roll', '--seed', String(seed)])))
          candidates.push(seed);
      const scout = await open(ctx, '?seed=0');
      const seed = await scout.evaluate(async candidates => {
        const list = new Uint8Array(await (await fetch('Surges.txt')).arrayBuffer());
        for (const seed of candidates) {
          const module = await createQuillovar();
          module._qv_seed(seed);
          module.HEAPU8.set(list, module._qv_input(list.length));
          module._qv_use_input();
          if (module._qv_surge() & 0x7fff)
            return seed;
        }
        return null;
      }, candidates);
      assert.notEqual(seed, null, `no roar among ${candidates}`);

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
// the file chooser it opens, or straight into the file input.
async function upload(page, path, { button = false } = {}) {
  const input = await page.$('#own-list-file');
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

      // The next surges draw from it.
      let fromList = false;
      for (let i = 0; i < 12 && !fromList; ++i) {
        await rolled(page, () => presses.s(page));
        fromList = (await sheet(page)).effect.includes('Quillfixture');
      }
      assert.ok(fromList, 'no effect from the own list in 12 surges');

      // Kept: a new visit opens with it, exactly as `roll --effects` rolls.
      await reload(page);
      assert.match(await listName(page), /own\.txt, your own list/);
      assert.deepEqual(await sequence(page, 5), rolls(['--seed', '3', '--count', '5', '--effects', OWN]));

      await page.click('#shipped-list');
      await page.waitForFunction(() => document.getElementById('list-name').textContent.includes('Surges.txt'));
      await reload(page);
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
      await reload(page);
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
      message: /empty\.txt holds no templates: only the built-in effects are drawn/,
      after: path => rolls(['--seed', '4', '--count', '3', '--effects', path]),
    },
    {
      name: 'a file over 64 MiB: refused, the list unchanged',
      prepare: dir => { const path = join(dir, 'huge.txt'); writeFileSync(path, ''); truncateSync(path, 64 * 1024 * 1024 + 1); return path; },
      list: /Surges\.txt, the shipped list, 202 templates/,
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
        await upload(page, path);
        assert.match(await listName(page), c.list);
        assert.match(await message(page), c.message);
        await rolled(page, () => presses.s(page)); // still rolls
        await reload(page);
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
      await reload(page);
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sheet(page), rolls(['--seed', '2'])[0]);
    } finally {
      await ctx.close();
    }
  });

  test('a damaged stored list is reported, and the shipped list used', async () => {
    const ctx = await context();
    try {
      const page = await open(ctx, '?seed=6');
      await page.evaluate(() => localStorage.setItem('quillovar-own-list', '{"name": "mine.txt", "data": "%%%"}'));
      await reload(page);
      assert.match(await message(page), /could not be read back; using the shipped list/);
      assert.match(await listName(page), /Surges\.txt, the shipped list/);
      assert.deepEqual(await sheet(page), rolls(['--seed', '6'])[0]);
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

test('the manifest, its icons and the service worker make the page installable', async () => {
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
    test(`every control is inside the viewport and nothing scrolls sideways (seed ${seed})`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, `?seed=${seed}`, { viewport: phone });
        for (const control of await controls(page)) {
          assert.ok(control.left >= 0 && control.right <= phone.width && control.top >= 0 && control.bottom <= phone.height,
                    `${control.name} at ${JSON.stringify(control)}`);
          assert.ok(control.onTop, `${control.name} is covered`);
        }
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

test('the controls are buttons with names, and a new surge is announced', async () => {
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
