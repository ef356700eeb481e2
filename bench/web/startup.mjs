// Start-up and size of the browser edition, in Debian's headless Chromium
// and Firefox ESR.
//
//   node bench/web/startup.mjs [SITE-DIR] [RUNS]
//
// Prints, for each browser, for cold loads in fresh browser contexts (no
// HTTP cache, no service worker), the time from navigation start until the
// frame that shows the page's first surge is painted, over several seeds
// (one of them a first surge that roars, silent with no press yet), beside
// the time until a bare page has instantiated the same module and painted
// a frame, measured in turns in one run; and what the first load of the
// page transfers, gzip-compressed as served, the service worker's copies of
// every file included.  QUILLOVAR_BROWSERS="chromium" (or "firefox")
// measures one browser only.  The bare page holds the module's script as
// the page does, written into it, from the build that laid out the site
// (SITE-DIR/../quillovar.js, or QUILLOVAR_MODULE_JS).
// In Chromium it also times both with a round trip added to every request
// (the DevTools protocol's network emulation), as over a phone's Wi-Fi or
// mobile network rather than the loopback.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
const site = resolve(process.argv[2] || join(root, 'build-web/site'));
const runs = Number(process.argv[3] || 21);
const browsers = (process.env.QUILLOVAR_BROWSERS || 'chromium firefox').split(/\s+/).filter(Boolean);

const dir = mkdtempSync(join(tmpdir(), 'quillovar-bench-'));
const served = join(dir, 'site');
cpSync(site, served, { recursive: true });
const moduleScript = readFileSync(resolve(process.env.QUILLOVAR_MODULE_JS || join(site, '..', 'quillovar.js')), 'utf8');
writeFileSync(join(served, 'bare.html'),
              readFileSync(join(here, 'bare.html'), 'utf8').replace('<script src="quillovar.js"></script>',
                                                                   () => `<script>${moduleScript}</script>`));

const LAUNCH = {
  chromium: () => ({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  }),
  firefox: () => ({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false, 'app.update.enabled': false },
  }),
};

let sent = [];
const server = await serve(served, 0, { onServed: (path, bytes) => sent.push({ path, bytes }) });
const base = `http://127.0.0.1:${server.address().port}/`;
let browser = null;

// The frame painted after the page's first surge is on show (its window
// leaves the start-up state): marked as 'painted' once that frame is done.
function watchPaint() {
  new MutationObserver((records, observer) => {
    const shown = document.getElementById('window');
    if (shown && !shown.classList.contains('starting')) {
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => performance.mark('painted')));
    }
  }).observe(document, { attributes: true, attributeFilter: ['class'], subtree: true });
}

// Milliseconds from navigation start to `mark` (and to `also`, if given),
// and the stages on the way: the page's response, the module's script and
// its WebAssembly fetched.
const stages = { chromium: { page: [], bare: [] }, firefox: { page: [], bare: [] } };
async function measure(path, mark, also = null, latency = 0) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (latency)
      await page.emulateNetworkConditions({ download: -1, upload: -1, latency });
    if (path !== 'bare.html')
      await page.evaluateOnNewDocument(watchPaint);
    await page.goto(base + path);
    await page.waitForFunction(mark => performance.getEntriesByName(mark).length > 0, { timeout: 20000 }, mark);
    const at = await page.evaluate(names => names.map(name => performance.getEntriesByName(name)[0]?.startTime),
                                   [mark, also]);
    const stage = await page.evaluate(() => {
      const end = name => performance.getEntriesByType('resource').find(r => r.name.endsWith(name))?.responseEnd;
      return { html: performance.getEntriesByType('navigation')[0].responseEnd, wasm: end('/quillovar.wasm') };
    });
    if (!latency)
      stages[currentBrowser][path === 'bare.html' ? 'bare' : 'page'].push(stage);
    return also ? at : at[0];
  } finally {
    await context.close();
  }
}
let currentBrowser = 'chromium';

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A seed whose first surge wakes a dreadful being, found with the module.
async function roaringSeed() {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(base + 'bare.html');
    await page.waitForFunction(() => performance.getEntriesByName('instantiated').length > 0);
    return await page.evaluate(async () => {
      const list = new Uint8Array(await (await fetch('Surges.txt')).arrayBuffer());
      for (let seed = 0; seed < 5000; ++seed) {
        const module = await createQuillovar();
        module._qv_seed(seed);
        module.HEAPU8.set(list, module._qv_input(list.length));
        module._qv_use_input();
        module._qv_surge();
        if (module._qv_roars() > 0)
          return seed;
      }
      return null;
    });
  } finally {
    await context.close();
  }
}

async function bench(name) {
  currentBrowser = name;
  browser = await puppeteer.launch({ headless: true, userDataDir: join(dir, `profile-${name}`), ...LAUNCH[name]() });
  try {
    const seeds = [42, 1, 97, await roaringSeed()];
    // One of each first, to warm the server and the browser.
    await measure('bare.html', 'painted');
    await measure('?seed=42', 'painted');
    const bare = [], page = [], after = [];
    for (let i = 0; i < runs; ++i) {
      bare.push(await measure('bare.html', 'painted'));
      const [shown, ready] = await measure(`?seed=${seeds[i % seeds.length]}`, 'painted', 'quillovar-module-ready');
      page.push(shown);
      after.push(shown - ready);
    }
    const LATENCIES = [20, 50]; // ms of round trip
    const far = new Map();
    if (name === 'chromium') {
      for (const latency of LATENCIES) {
        const times = { bare: [], page: [] };
        for (let i = 0; i < Math.max(3, Math.ceil(runs / 3)); ++i) {
          times.bare.push(await measure('bare.html', 'painted', null, latency));
          times.page.push(await measure(`?seed=${seeds[i % seeds.length]}`, 'painted', null, latency));
        }
        far.set(latency, times);
      }
    }

    // The first load, until the service worker holds every file.
    const context = await browser.createBrowserContext();
    sent = [];
    const first = await context.newPage();
    await first.goto(base + '?seed=42');
    await first.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await first.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const load = sent;
    await context.close();

    const total = load.reduce((sum, file) => sum + file.bytes, 0);
    const pageOnly = new Map(); // each file's body, sent once
    for (const file of load)
      pageOnly.set(file.path, Math.max(file.bytes, pageOnly.get(file.path) || 0));
    const unchanged = load.filter(file => file.bytes === 0).length;

    const ms = value => value.toFixed(1).padStart(7) + ' ms';
    console.log(`${name === 'firefox' ? 'Firefox' : 'Chromium'} ${(await browser.version()).replace(/^[^0-9]*/, '')}:`);
    console.log(`Cold loads, ${runs} of each, seeds ${seeds.join(', ')} in turn (${seeds.at(-1)}'s first surge roars), median (min-max):`);
    console.log(`  first surge painted, from navigation start ${ms(median(page))}  (${Math.min(...page).toFixed(1)}-${Math.max(...page).toFixed(1)})`);
    console.log(`  bare page, module instantiated, painted    ${ms(median(bare))}  (${Math.min(...bare).toFixed(1)}-${Math.max(...bare).toFixed(1)})`);
    console.log(`  ratio of the medians                       ${(median(page) / median(bare)).toFixed(2)}`);
    console.log(`  ratio of the fastest                     ${(Math.min(...page) / Math.min(...bare)).toFixed(2)}`);
    console.log(`  in the page, from the module's readiness to the first surge painted ${ms(median(after))}`);
    for (const [latency, times] of far) {
      console.log(`  with a round trip of ${latency} ms, ${times.page.length} of each: first surge ${ms(median(times.page))},` +
                  ` bare page ${ms(median(times.bare))}, ratio ${(median(times.page) / median(times.bare)).toFixed(2)}`);
    }
    const at = (which, key) => median(stages[name][which].map(stage => stage[key] ?? NaN));
    console.log(`  on the way, medians (page / bare): response ${at('page', 'html').toFixed(1)} / ${at('bare', 'html').toFixed(1)} ms,` +
                ` quillovar.wasm ${at('page', 'wasm').toFixed(1)} / ${at('bare', 'wasm').toFixed(1)} ms`);
    console.log(`First load, gzip-compressed as served:`);
    console.log(`  ${load.length} responses, ${(total / 1024).toFixed(1)} KiB (${total} bytes) in all  (goal: at most 120 KB)`);
    console.log(`  ${pageOnly.size} files; ${unchanged} of the responses are the service worker's checks, answered "304 Not Modified"`);
    for (const [path, bytes] of [...pageOnly].sort((a, b) => b[1] - a[1]))
      console.log(`    ${String(bytes).padStart(7)}  ${path}`);
  } finally {
    await browser.close();
  }
}

try {
  for (const name of browsers)
    await bench(name);
} finally {
  server.close();
  server.closeAllConnections();
  rmSync(dir, { recursive: true, force: true });
}
