// What the page's tests share: the desktop program's command line as the
// oracle, the browser (Debian's headless Chromium or Firefox ESR) and the
// ways of driving the page in it.  Each test file of this folder is a topic
// of its own; importing this module opens one browser for the file's tests
// and closes it after them.
//
//   QUILLOVAR_CLI=build/app/quillovar QUILLOVAR_SITE=build-web/site \
//     node --test --test-concurrency=1 tests/web/page/*.test.mjs
//
// QUILLOVAR_BROWSER=firefox runs the same tests in Firefox, over WebDriver
// BiDi; the few that need Chromium's DevTools protocol say so in their names
// and are skipped there.  Firefox needs a sound server for its audio context
// to start (run.sh starts one with a null sink).
// QUILLOVAR_SCREENSHOT, when set, is where the phone screenshot goes.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const CLI = resolve(process.env.QUILLOVAR_CLI || join(here, '../../../build/app/quillovar'));
export const SITE = resolve(process.env.QUILLOVAR_SITE || join(here, '../../../build-web/site'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const BROWSER = process.env.QUILLOVAR_BROWSER || 'chromium';
export const firefox = BROWSER === 'firefox';
// For the tests that only Chromium's DevTools protocol can run.
export const devtoolsOnly = firefox ? 'needs the DevTools protocol, which Firefox lacks' : false;
export const OWN = join(here, '../fixtures/own.txt');
export const LINES = ['target', 'duration', 'special', 'effect'];

// ---- The oracle --------------------------------------------------------------

// Runs the desktop program in `cwd` (by default the site, beside the shipped
// Surges.txt); its standard output.
// Lists shared on this machine (an installed package's) stay out of it: it
// reads the list named or the one in `cwd`, as the page reads only its own.
export const unshared = join(tmpdir(), 'quillovar-no-shared-lists');
export function cli(args, cwd = SITE) {
  const env = { ...process.env, XDG_DATA_HOME: unshared, XDG_DATA_DIRS: unshared };
  const run = spawnSync(CLI, args, { cwd, encoding: 'utf8', env });
  if (run.error)
    throw run.error;
  if (run.status !== 0 && !(args[0] === 'check' && run.status === 1))
    throw new Error(`quillovar ${args.join(' ')}: exit ${run.status}\n${run.stderr}`);
  return run.stdout;
}

// The sheets of `roll --json`, as {target, duration, special, effect}.
export function rolls(args, cwd) {
  return cli(['roll', '--json', ...args], cwd).trim().split('\n').map(line => {
    const { target, duration, special, effect } = JSON.parse(line);
    return { target, duration, special, effect };
  });
}

// A sheet as Copy puts it on the clipboard: each line behind its label and
// ended by CR LF, the lines exactly as `roll --json` keeps them.  (roll's
// text drops the line break that ends a Special line with items.)
export function copyText(sheet) {
  return `Target: ${sheet.target}\r\nDuration: ${sheet.duration}\r\nSpecial: ${sheet.special}\r\nEffect: ${sheet.effect}\r\n`;
}

// ---- The browser ---------------------------------------------------------------

// Watches the page from before its scripts run: when the lines change, and
// every sound it starts (with its length) and when that sound ended.
export function instrument() {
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
  // Every audio context made, and whether a press's handlers were running
  // when it was made.
  window.__contexts = [];
  let pressing = false;
  for (const type of ['pointerdown', 'click']) {
    window.addEventListener(type, () => { pressing = true; }, true);
    window.addEventListener(type, () => { pressing = false; });
  }
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.__contexts.push({ context: this, inPress: pressing });
    }
  };
  window.__sounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const sound = { seconds: this.buffer.duration, started: performance.now(), ended: null };
    window.__sounds.push(sound);
    this.addEventListener('ended', () => { sound.ended = performance.now(); });
    return start.apply(this, args);
  };
}

export let browser, base;
let profile, server;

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
export async function context() {
  return browser.createBrowserContext();
}

export async function ready(page) {
  await page.waitForFunction(
    () => performance.getEntriesByName('quillovar-first-surge').length === 1 && !document.getElementById('surge').disabled,
    { timeout: 20000 });
}

// A context whose pages have the browser's text size at `px`, as a user
// sets it (the page's rem and its media queries' em follow it): in
// Chromium through the DevTools protocol, page by page (open() does it), in
// Firefox from a browser of its own, launched so.
export async function textSizeContext(px) {
  if (!firefox) {
    const ctx = await browser.createBrowserContext();
    ctx.textSize = px;
    return ctx;
  }
  const dir = mkdtempSync(join(tmpdir(), 'quillovar-firefox-text-'));
  const launch = LAUNCH.firefox();
  const own = await puppeteer.launch({
    headless: true, userDataDir: dir, ...launch,
    extraPrefsFirefox: { ...launch.extraPrefsFirefox, 'font.size.variable.x-western': px,
                         'font.size.monospace.x-western': Math.round(px * 13 / 16) },
  });
  const ctx = await own.createBrowserContext();
  const close = ctx.close.bind(ctx);
  ctx.close = async () => {
    await close();
    await own.close();
    rmSync(dir, { recursive: true, force: true });
  };
  return ctx;
}

// `init`: scripts, as [function, argument], run in the page before its own,
// after the watch that instrument() sets.
export async function open(ctx, query = '', { origin = base, viewport = null, init = [] } = {}) {
  const page = await ctx.newPage();
  if (ctx.textSize) {
    const session = await page.createCDPSession();
    await session.send('Page.enable');
    await session.send('Page.setFontSizes', { fontSizes: { standard: ctx.textSize, fixed: Math.round(ctx.textSize * 13 / 16) } });
  }
  if (viewport)
    await page.setViewport(firefox ? { width: viewport.width, height: viewport.height,
                                       deviceScaleFactor: viewport.deviceScaleFactor || 1 } : viewport);
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  await page.evaluateOnNewDocument(instrument);
  for (const [script, argument] of init)
    await page.evaluateOnNewDocument(script, argument);
  await page.goto(origin + query);
  await ready(page);
  return page;
}

export async function reload(page) {
  await page.reload();
  await ready(page);
}

// A new visit in the same tab, at `query`: no run comes with it.
export async function revisit(page, query) {
  await page.goto(new URL(query, page.url()).href);
  await ready(page);
}

export function sheet(page) {
  return page.evaluate(ids => Object.fromEntries(ids.map(id => [id, document.getElementById(id).textContent])), LINES);
}

export const shown = page => page.evaluate(() => window.__shownAt.length);

// Runs `action` and waits until the lines have been written again.
export async function rolled(page, action) {
  const before = await shown(page);
  await action();
  await page.waitForFunction(n => window.__shownAt.length > n, { timeout: 20000 }, before);
}

// The ways of giving a command, as in the window: keys in either case, with
// or without Alt, and the buttons.
export const presses = {
  's': page => page.keyboard.press('s'),
  'S': page => page.keyboard.press('S'),
  'Alt+S': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('s'); await page.keyboard.up('Alt'); },
  'click Surge': page => page.click('#surge'),
  'd': page => page.keyboard.press('d'),
  'D': page => page.keyboard.press('D'),
  'Alt+D': async page => { await page.keyboard.down('Alt'); await page.keyboard.press('d'); await page.keyboard.up('Alt'); },
  'click Dweomer': page => page.click('#dweomer'),
};

// ---- The clipboard ---------------------------------------------------------

export async function clipboard(page, want) {
  // The write may land a moment after the click.
  await page.waitForFunction(want => navigator.clipboard.readText().then(text => text === want), { timeout: 15000 }, want)
    .catch(() => {});
  return page.evaluate(() => navigator.clipboard.readText());
}

// ---- Sounds ----------------------------------------------------------------

// The audio contexts made so far, and those made in a press.
export const contexts = page => page.evaluate(() => ({
  made: window.__contexts.length,
  inPress: window.__contexts.filter(made => made.inPress).length,
}));

// Waits until the page's audio context runs.  The page makes it at the
// first sign of the user, here a pointer that moves, and it runs soon
// after (Firefox's takes a second or so).
export async function soundRuns(page) {
  await page.mouse.move(1, 1);
  await page.mouse.move(2, 2);
  await page.waitForFunction(() => window.__contexts.some(made => made.context.state === 'running'), { timeout: 15000 });
}

// The clicks heard so far.  A click that would come late is left out, so
// this first waits for the audio to run, where Sound is on.
export const clicks = async page => {
  if (await page.$eval('#sound', button => button.getAttribute('aria-pressed') === 'true'))
    await soundRuns(page).catch(() => {});
  return heard(page);
};
const heard = page => page.evaluate(() => window.__sounds.filter(sound => sound.seconds < 0.5).length);

// A seed whose surge number `at` (0 the start-up one) wakes a dreadful being
// and whose earlier surges do not: candidates from the command line's text,
// confirmed by the module's own roar count.
export async function roaringSeed(ctx, at) {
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

// ---- Effect lists ----------------------------------------------------------

export const listName = page => page.$eval('#list-name', element => element.textContent);
export const message = page => page.$eval('#message', element => element.textContent);

// Picks the file as a user does, with the "Use my own list…" button and
// the file chooser it opens, or straight into the file input.  A list taken
// into use begins a new run, with a surge: unless told it is refused, this
// waits for it too.
export async function upload(page, path, { button = false, newRun = true } = {}) {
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
export async function sequence(page, count) {
  const seen = [await sheet(page)];
  while (seen.length < count) {
    await rolled(page, () => presses.s(page));
    seen.push(await sheet(page));
  }
  return seen;
}

export function scratch() {
  return mkdtempSync(join(tmpdir(), 'quillovar-lists-'));
}

// ---- The run's address -----------------------------------------------------

export const address = page => page.evaluate(() => new URLSearchParams(location.search).get('r'));
export const position = page => page.$eval('#position', element => element.textContent);

// ---- The offline copy ------------------------------------------------------

// A copy of the site on a server of its own, for tests that change files.
export async function ownSite() {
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

export async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

// ---- Layout ----------------------------------------------------------------

export const visible = (page, id) => page.$eval(`#${id}`, element => element.getClientRects().length > 0);

// Every visible control and whether it lies wholly inside the viewport, on top.
export function controls(page) {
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
