// The offline copy: the page rolls with no network, keeps the tools for
// later, serves only its own address, and offers a new version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from '../../../web/serve.mjs';
import { cli, context, controlled, firefox, listName, message, open, OWN, ownSite, presses, ready, reload, revisit,
  rolled, rolls, scratch, sequence, sheet, SITE, upload } from './support.mjs';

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
      const tools = (await cache.keys()).map(request => new URL(request.url).pathname)
        .filter(path => /^\/quillovar-tools-[0-9a-f]{16}\.(js|wasm)$/.test(path));
      return tools.length === 2;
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
    // And tools of its own, under the name the new build gives them.
    const tools = readdirSync(own.site).filter(file => file.startsWith('quillovar-tools-'));
    assert.equal(tools.length, 2, 'the tools go by their build');
    const old = tools[0].replace(/\.(js|wasm)$/, '');
    for (const file of tools)
      renameSync(join(own.site, file), join(own.site, file.replace(old, 'quillovar-tools-00000000000000ff')));
    for (const file of ['sw.js', 'quillovar-tools-00000000000000ff.js'])
      writeFileSync(join(own.site, file), readFileSync(join(own.site, file), 'utf8').replaceAll(old, 'quillovar-tools-00000000000000ff'));
    await reload(page);
    assert.equal(await page.$eval('#title', element => element.textContent), 'Ambermote Surge Roller',
                 'the offline copy serves the visit');
    await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 20000 });
    assert.match(await page.$eval('#update', element => element.textContent), /A new version of Quillovar is ready/);
    // The page still open runs no tools but its own build's, which the
    // server no longer has.
    await upload(page, OWN, { newRun: false });
    assert.match(await message(page), new RegExp(`the check could not be loaded \\(${old}\\.js could not be loaded\\)`));
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
      .map(entry => new URL(entry.name).pathname).filter(path => path.includes('quillovar-tools-00000000000000ff'))), []);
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
