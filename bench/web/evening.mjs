// A game master's evening with the browser edition, in Debian's headless
// Chromium and Firefox ESR:
//
//   node bench/web/evening.mjs [SITE-DIR] [RUNS] [SHEETS]
//
// - the first press: the Event Timing duration of the first press on Surge
//   (from the press to the frame that answers it), with Sound on, by mouse
//   and, in Chromium, by touch (Firefox reports events of 16 ms or more,
//   and the first input whatever its length); and the audio contexts the
//   page makes with Sound off (none, it should be);
// - the layout's shifts while the page starts on a phone (Chromium's
//   layout shift entries; CLS as Lighthouse adds them), over several seeds;
// - a long run: a roll (the key S, until the frame that shows its sheet is
//   painted) at the first sheets and after SHEETS (10,000) of them, and
//   the memory of the browser's processes after one roll and after SHEETS.
//
// QUILLOVAR_BROWSERS="chromium" (or "firefox") measures one browser only.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
const site = resolve(process.argv[2] || join(root, 'build-web/site'));
const runs = Number(process.argv[3] || 7);
const sheets = Number(process.argv[4] || 10000);
const browsers = (process.env.QUILLOVAR_BROWSERS || 'chromium firefox').split(/\s+/).filter(Boolean);

const LAUNCH = {
  chromium: () => ({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--js-flags=--expose-gc'],
  }),
  firefox: () => ({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false, 'app.update.enabled': false },
  }),
};

const dir = mkdtempSync(join(tmpdir(), 'quillovar-evening-'));
const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = value => `${value.toFixed(1)} ms`;

// Before the page's scripts: every event's timing entry, every audio
// context made, and when the sheet's lines change, the frame after.
function watch() {
  // Events of 16 ms or more, and the first input whatever its length.
  window.__events = [];
  const keep = list => window.__events.push(...list.getEntries().map(entry => ({
    name: entry.name, start: entry.startTime, duration: entry.duration,
  })));
  new PerformanceObserver(keep).observe({ type: 'event', durationThreshold: 16, buffered: true });
  new PerformanceObserver(keep).observe({ type: 'first-input', buffered: true });
  window.__contexts = 0;
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      ++window.__contexts;
    }
  };
  window.__painted = [];
  new MutationObserver(records => {
    if (records.some(record => record.target.id === 'target' || record.target.parentNode?.id === 'target'))
      requestAnimationFrame(() => setTimeout(() => window.__painted.push(performance.now())));
  }).observe(document, { childList: true, characterData: true, subtree: true });
}

async function fresh(browser, query, { viewport = null, soundOff = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport)
    await page.setViewport(viewport);
  await page.evaluateOnNewDocument(watch);
  if (soundOff)
    await page.evaluateOnNewDocument(() => localStorage.setItem('quillovar-settings', '{"sound":false}'));
  await page.goto(base + query);
  await page.waitForFunction(() => performance.getEntriesByName('quillovar-first-surge').length === 1 &&
                                   !document.getElementById('surge').disabled, { timeout: 20000 });
  return { page, context };
}

// The first press on Surge, by mouse or touch: the longest Event Timing
// duration among its events, once the page has settled after start-up.
async function firstPress(browser, how, soundOff = false) {
  const touch = how === 'touch';
  const viewport = touch ? { width: 390, height: 844, isMobile: true, hasTouch: true } : null;
  const { page, context } = await fresh(browser, '?seed=42', { viewport, soundOff });
  try {
    // A mouse comes over the page before it presses (a finger comes with
    // its press); then the page is left idle a moment.
    const box = await (await page.$('#surge')).boundingBox();
    if (!touch)
      await page.mouse.move(box.x - 20, box.y - 20);
    await new Promise(resolve => setTimeout(resolve, 500));
    const painted = await page.evaluate(() => window.__painted.length);
    if (touch)
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    else
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(n => window.__painted.length > n, { timeout: 20000 }, painted);
    await new Promise(resolve => setTimeout(resolve, 300)); // the entries come after their frame
    return await page.evaluate(() => ({
      duration: Math.max(0, ...window.__events.filter(e => /^(pointer|mouse|touch|click)/.test(e.name)).map(e => e.duration)),
      contexts: window.__contexts,
    }));
  } finally {
    await context.close();
  }
}

// The layout's shifts while the page starts on a phone, seed by seed.
async function shifts(browser, seed) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument(() => {
      window.__shift = 0;
      new PerformanceObserver(list => {
        for (const entry of list.getEntries())
          if (!entry.hadRecentInput)
            window.__shift += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(`${base}?seed=${seed}`);
    await page.waitForFunction(() => performance.getEntriesByName('quillovar-first-surge').length === 1, { timeout: 20000 });
    await new Promise(resolve => setTimeout(resolve, 1000));
    return await page.evaluate(() => window.__shift);
  } finally {
    await context.close();
  }
}

// The resident memory of the browser's processes that show pages (Chromium's
// renderers, Firefox's tab processes), in MiB: the tab's memory, beside
// which the other pages' (a blank one) are small.
function memory(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc').filter(name => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) || []), Number(entry)]);
    } catch (error) {
      // gone meanwhile
    }
  }
  let kib = 0;
  const walk = id => {
    try {
      // Chromium writes its processes' arguments over as one text.
      const args = readFileSync(`/proc/${id}/cmdline`, 'utf8').replaceAll('\0', ' ').trim();
      if (args.includes(' --type=renderer') || / tab$/.test(args)) {
        const found = /^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${id}/status`, 'utf8'));
        kib += found ? Number(found[1]) : 0;
      }
    } catch (error) {
      // gone meanwhile
    }
    (children.get(id) || []).forEach(walk);
  };
  walk(pid);
  return kib / 1024;
}

// A roll by the key S, from the key to the painted frame that shows it.
async function roll(page) {
  const painted = await page.evaluate(() => window.__painted.length);
  const start = await page.evaluate(() => performance.now());
  await page.keyboard.press('s');
  await page.waitForFunction(n => window.__painted.length > n, { timeout: 20000 }, painted);
  return await page.evaluate(n => window.__painted[n], painted) - start;
}

async function settle(page) {
  await page.evaluate(() => { if (typeof gc === 'function') gc(); });
  await new Promise(resolve => setTimeout(resolve, 1000));
}

async function longRun(browser) {
  const { page, context } = await fresh(browser, '?seed=42', { soundOff: true });
  try {
    const early = [];
    for (let i = 0; i < runs; ++i)
      early.push(await roll(page));
    await settle(page);
    const before = memory(browser.process().pid);
    // The rest of the run, as fast as the page takes keys.
    await page.evaluate(count => {
      for (let i = 0; i < count; ++i)
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', code: 'KeyS' }));
    }, sheets - runs - 1);
    await page.waitForFunction(count => document.getElementById('position').textContent === `Sheet ${count} of ${count}`,
                               { timeout: 600000, polling: 500 }, sheets);
    await settle(page);
    const after = memory(browser.process().pid);
    const late = [];
    for (let i = 0; i < runs; ++i)
      late.push(await roll(page));
    return { early: median(early), late: median(late), before, after };
  } finally {
    await context.close();
  }
}

try {
  for (const name of browsers) {
    const browser = await puppeteer.launch({ headless: true, userDataDir: join(dir, `profile-${name}`), ...LAUNCH[name]() });
    try {
      console.log(`${name === 'firefox' ? 'Firefox' : 'Chromium'} ${(await browser.version()).replace(/^[^0-9]*/, '')}:`);
      const hows = name === 'chromium' ? ['mouse', 'touch'] : ['mouse'];
      for (const how of hows) {
        const presses = [];
        for (let i = 0; i < runs; ++i)
          presses.push(await firstPress(browser, how));
        const durations = presses.map(press => press.duration);
        console.log(`  first press on Surge by ${how}, Sound on, ${runs} fresh pages: Event Timing duration median ` +
                    `${ms(median(durations))}, longest ${ms(Math.max(...durations))}  (goal: within 100 ms)`);
      }
      const off = await firstPress(browser, 'mouse', true);
      console.log(`  with Sound off: ${off.contexts} audio contexts after start-up and the first press  (goal: none)`);
      if (name === 'chromium') {
        const seeds = [42, 1, 97, 16, 3, 20];
        const found = [];
        for (const seed of seeds)
          found.push(await shifts(browser, seed));
        console.log(`  layout shift while starting on a 390 x 844 phone, seeds ${seeds.join(', ')}: largest ` +
                    `${Math.max(...found).toFixed(3)}  (goal: 0)`);
      }
      const run = await longRun(browser);
      console.log(`  a roll (key to painted frame), median of ${runs}: at the first sheets ${ms(run.early)}, after ` +
                  `${sheets.toLocaleString('en')} sheets ${ms(run.late)}, ratio ${(run.late / run.early).toFixed(2)}  (goal: at most 2)`);
      console.log(`  the memory of the processes that show pages, after ${runs} rolls ${run.before.toFixed(1)} MiB, after ` +
                  `${sheets.toLocaleString('en')} ${run.after.toFixed(1)} MiB: ${(run.after - run.before).toFixed(1)} MiB more  (goal: at most 50)`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
  server.closeAllConnections();
  rmSync(dir, { recursive: true, force: true });
}
