// The content security policy: strict, applied, and never in the way.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from '../../../web/serve.mjs';
import { base, context, controlled, instrument, listName, message, open, OWN, ownSite, presses, ready, reload,
  rolled, scratch, soundRuns, upload } from './support.mjs';

describe('content security policy', () => {
  const policyOf = page => page.$eval('meta[http-equiv="Content-Security-Policy"]', meta => meta.content);

  test('the page carries a strict policy, and the server sends the same', async () => {
    const ctx = await context();
    try {
      const page = await ctx.newPage();
      const response = await page.goto(base + '?seed=1');
      await ready(page);
      const policy = await policyOf(page);
      assert.equal(response.headers()['content-security-policy'], `${policy}; frame-ancestors 'none'`);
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
      await soundRuns(page);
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

  test('another site cannot show the page in a frame', async () => {
    const dir = scratch();
    writeFileSync(join(dir, 'index.html'),
                  `<!DOCTYPE html><title>Framing</title><iframe src="${base}?seed=1" onload="document.title = 'done'"></iframe>`);
    const other = await serve(dir, 0);
    const ctx = await context();
    try {
      const page = await ctx.newPage();
      await page.goto(`http://127.0.0.1:${other.address().port}/`);
      await page.waitForFunction(() => document.title === 'done', { timeout: 10000 });
      const shown = await Promise.all(page.frames().filter(frame => frame !== page.mainFrame())
        .map(frame => frame.evaluate(() => document.getElementById('surge') !== null).catch(() => false)));
      assert.ok(!shown.includes(true), 'the page shows in the frame');
    } finally {
      await ctx.close();
      other.close();
      other.closeAllConnections();
      rmSync(dir, { recursive: true, force: true });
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
