// At the table: what a phone user expects of the buttons, the switches
// and the screen.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { base, clipboard, context, controls, copyText, devtoolsOnly, firefox, message, open, OWN, presses, ready,
  reload, revisit, roaringSeed, rolled, rolls, scratch, sheet, shown, SITE, soundRuns, upload, visible }
  from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pressed = (page, id) => page.$eval(`#${id}`, element => element.getAttribute('aria-pressed'));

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
      await soundRuns(page);
      await rolled(page, () => presses['click Dweomer'](page));
      await page.waitForFunction(() => window.__sounds.length > 0, { timeout: 15000 });
    } finally {
      await ctx.close();
    }
  });

  test('the screen-awake switch: off by default, holds a wake lock while on, kept over a visit', async () => {
    const ctx = await context();
    try {
      // A wake lock that only counts, as a headless browser has no screen.
      const page = await open(ctx, '?seed=1', { init: [[() => {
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
      }]] });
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

  // A lock the browser refuses, or no wake lock at all (as on plain http):
  // the switch turns itself off and says why.
  const refusals = [
    { name: 'the browser refuses the lock', lock: 'refuse', secure: true, said: /^The screen cannot be kept on: not now$/ },
    { name: 'the browser has no wake lock', lock: null, secure: true, said: /^This browser cannot keep the screen on\.$/ },
    { name: 'the connection is plain http', lock: null, secure: false, said: /^Keeping the screen on needs a secure connection/ },
  ];
  for (const c of refusals) {
    test(`the screen-awake switch turns itself off and says why when ${c.name}`, async () => {
      const ctx = await context();
      try {
        const page = await open(ctx, '?seed=1', { init: [[({ lock, secure }) => {
          delete Navigator.prototype.wakeLock;
          if (lock)
            Object.defineProperty(navigator, 'wakeLock', {
              value: { request: async () => { throw new DOMException('not now', 'NotAllowedError'); } },
            });
          if (!secure)
            Object.defineProperty(window, 'isSecureContext', { value: false });
        }, c]] });
        await page.click('#awake');
        await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 10000 });
        assert.match(await message(page), c.said);
        assert.equal(await pressed(page, 'awake'), 'false');
        await reload(page);
        assert.equal(await pressed(page, 'awake'), 'false', 'kept off');
      } finally {
        await ctx.close();
      }
    });
  }

  test('on plain http Copy and Share select the text for the user to copy; the next roll puts it away', async () => {
    const ctx = await context();
    try {
      // As the browser is on plain http under a name other than localhost.
      const page = await open(ctx, '?seed=6', { init: [[() => {
        delete Navigator.prototype.clipboard;
        delete Navigator.prototype.share;
        Object.defineProperty(window, 'isSecureContext', { value: false });
      }]] });
      // A text box holds its lines ended by LF alone.
      const expected = copyText(rolls(['--seed', '6'])[0]).replaceAll('\r\n', '\n');
      const offered = () => page.evaluate(() => {
        const box = document.getElementById('to-copy');
        return { shown: box.getClientRects().length > 0, text: box.value, focused: document.activeElement === box,
                 selected: box.value.slice(box.selectionStart, box.selectionEnd) };
      });
      await page.click('#copy');
      assert.deepEqual(await offered(), { shown: true, text: expected, focused: true, selected: expected });
      assert.match(await message(page), /^The clipboard needs a secure connection \(https or localhost\)/);
      await page.click('#share');
      const shared = expected + page.url() + '\n';
      assert.deepEqual(await offered(), { shown: true, text: shared, focused: true, selected: shared });
      await rolled(page, () => presses.s(page));
      assert.equal((await offered()).shown, false);
      assert.equal(await message(page), '');
    } finally {
      await ctx.close();
    }
  });

  test('Share sends the sheet\'s four lines with its link, or copies both', async () => {
    for (const sheetShare of [true, false]) {
      const ctx = await context();
      try {
        if (!firefox)
          await ctx.overridePermissions(base.slice(0, -1), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        const page = await open(ctx, '?seed=8', { init: [[sheetShare => {
          window.__shared = [];
          delete Navigator.prototype.share;
          if (sheetShare)
            Object.defineProperty(navigator, 'share', { value: async data => { window.__shared.push(data); } });
        }, sheetShare]] });
        await rolled(page, () => presses.s(page));
        await page.click('#back');
        await page.waitForFunction(() => document.getElementById('position').textContent === 'Sheet 1 of 2');
        await page.click('#share');
        const lines = copyText(rolls(['--seed', '8'])[0]);
        const url = page.url();
        if (sheetShare) {
          await page.waitForFunction(() => window.__shared.length === 1);
          const [data] = await page.evaluate(() => window.__shared);
          assert.deepEqual({ text: data.text, url: data.url }, { text: lines, url });
        } else {
          assert.equal(await clipboard(page, lines + url + '\r\n'), lines + url + '\r\n');
        }
      } finally {
        await ctx.close();
      }
    }
  });

  test('a message of an earlier command goes with the next roll; an offer that waits for a choice stays', async () => {
    const dir = scratch();
    const ctx = await context();
    try {
      // The check's module cannot be loaded: its script points nowhere.
      let page = await open(ctx, '?seed=x', { init: [[() => {
        const src = Object.getOwnPropertyDescriptor(HTMLScriptElement.prototype, 'src');
        Object.defineProperty(HTMLScriptElement.prototype, 'src', {
          get: src.get,
          set(value) { src.set.call(this, value.includes('quillovar-tools') ? 'nowhere.js' : value); },
        });
      }]] });
      assert.match(await message(page), /^Invalid seed 'x'/);
      await rolled(page, () => presses.s(page));
      assert.equal(await message(page), '');
      await upload(page, OWN, { newRun: false });
      assert.match(await message(page), /the check could not be loaded/);
      await rolled(page, () => presses.s(page));
      assert.equal(await message(page), '');
      const table = join(dir, 'd20.md');
      cpSync(join(here, '../../cli/fixtures/tables/table.md'), table);
      await page.close();
      page = await open(ctx, '?seed=2');
      await upload(page, table, { newRun: false });
      const offer = await message(page);
      assert.match(offer, /looks like a published table/);
      await rolled(page, () => presses.s(page));
      assert.equal(await message(page), offer);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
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
      // Too short for a bar fixed at the foot: the commands stand under
      // the sheet, a scroll away.
      await page.$eval('#commands', bar => bar.scrollIntoView({ block: 'end' }));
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
