// The install: the manifest, its icons and the service worker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from '../../../web/serve.mjs';
import { browser, context, devtoolsOnly, open, SITE } from './support.mjs';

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
    assert.equal(manifest.id, './');
    assert.deepEqual(manifest.screenshots.map(shot => shot.form_factor).sort(), ['narrow', 'wide']);
    for (const icon of [...manifest.icons, ...manifest.screenshots]) {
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
