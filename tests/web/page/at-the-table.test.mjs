// At the table: what a phone user expects of the buttons, the switches
// and the screen.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { base, context, controls, devtoolsOnly, firefox, instrument, message, open, presses, ready, reload,
  revisit, roaringSeed, rolled, rolls, sheet, shown, SITE, soundRuns, visible } from './support.mjs';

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
