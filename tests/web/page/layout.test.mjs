// Layout and accessibility: the desktop window's look, phones and narrow
// windows, and the controls' names.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { base, context, controls, devtoolsOnly, LINES, listName, message, open, presses, rolled, scratch, sheet,
  textSizeContext, upload } from './support.mjs';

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

// Screens where a bar of commands fixed at the foot would cover the sheet:
// held sideways, zoomed, or with large text.  (Firefox emulates no touch,
// so its 844 px wide screens have the desktop layout.)
describe('short screens, zoom and large text', () => {
  const touch = { isMobile: true, hasTouch: true };
  const SCREENS = [
    ['844 x 390 with touch', { width: 844, height: 390, ...touch }],
    ['640 x 400 at 2x, a 1280 px screen at 200 %', { width: 640, height: 400, deviceScaleFactor: 2 }],
    ['390 x 844 at a 32 px text size', { width: 390, height: 844, ...touch }, 32],
    ['844 x 390 at a 32 px text size', { width: 844, height: 390, ...touch }, 32],
    ['390 x 844', { width: 390, height: 844, ...touch }],
  ];
  // Seed 16 has one of the longest first surges.
  for (const [name, viewport, textSize] of SCREENS) {
    test(`${name}: the Effect line ends above the bar, no caption runs out of its button, and Tab never focuses a control under the bar`, async () => {
      const ctx = textSize ? await textSizeContext(textSize) : await context();
      try {
        for (const seed of [97, 16]) {
          const page = await open(ctx, `?seed=${seed}`, { viewport });
          const arrival = await page.evaluate(() => ({
            effect: document.getElementById('effect').getBoundingClientRect().bottom,
            bar: document.getElementById('commands').getBoundingClientRect().top,
          }));
          assert.ok(arrival.effect <= arrival.bar, `the Effect line ends at ${arrival.effect}, the bar begins at ${arrival.bar}`);
          const cut = await page.evaluate(() => [...document.querySelectorAll('button')]
            .filter(button => button.getClientRects().length > 0)
            .filter(button => button.scrollWidth > button.clientWidth + 1 || button.scrollHeight > button.clientHeight + 1
                              || button.getBoundingClientRect().right > document.documentElement.clientWidth)
            .map(button => `${button.id || button.textContent}: ${button.scrollWidth} x ${button.scrollHeight} in ` +
                           `${button.clientWidth} x ${button.clientHeight}`));
          assert.deepEqual(cut, [], 'captions cut off');
          // Every control in Tab's order, each shown clear of the bar.
          const stops = await page.evaluate(() => [...document.querySelectorAll('button:not(:disabled), a[href], [tabindex="0"]')]
            .filter(element => element.getClientRects().length > 0).length);
          for (let i = 0; i < stops; ++i) {
            await page.keyboard.press('Tab');
            const focused = await page.evaluate(() => {
              const element = document.activeElement;
              const r = element.getBoundingClientRect();
              const bar = document.getElementById('commands');
              const fixed = getComputedStyle(bar).position === 'fixed' && !bar.contains(element);
              return { name: element.id || element.textContent, top: r.top, bottom: r.bottom,
                       limit: fixed ? bar.getBoundingClientRect().top : innerHeight };
            });
            assert.ok(focused.top >= 0 && focused.bottom <= focused.limit + 0.5,
                      `${focused.name} focused at ${focused.top}-${focused.bottom}, in view above ${focused.limit}`);
          }
          await page.close();
        }
      } finally {
        await ctx.close();
      }
    });
  }
});

test('nothing moves on the screen while the page starts (Chromium only: layout shift entries)', { skip: devtoolsOnly }, async () => {
  const ctx = await context();
  try {
    const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
    for (const seed of [97, 16, 3, 20]) {
      const page = await ctx.newPage();
      await page.setViewport(phone);
      await page.evaluateOnNewDocument(() => {
        window.__shifts = [];
        new PerformanceObserver(list => window.__shifts.push(...list.getEntries().map(entry => entry.value)))
          .observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(`${base}?seed=${seed}`);
      await page.waitForFunction(() => performance.getEntriesByName('quillovar-first-surge').length === 1);
      // Shifts are reported once their frame is painted.
      await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.deepEqual(await page.evaluate(() => window.__shifts), [], `layout shifts with seed ${seed}`);
      await page.close();
    }
  } finally {
    await ctx.close();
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
