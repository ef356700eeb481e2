// The site's server answers what it cannot serve with the status that fits,
// never a server error, marks every answer nosniff, and sends the page's
// content security policy with the page.
//
//   node --test serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';

const POLICY = "default-src 'none'; img-src 'self'";
let dir, server, port;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'quillovar-serve-'));
  writeFileSync(join(dir, 'index.html'), `<!DOCTYPE html>\n<meta http-equiv="Content-Security-Policy" content="${POLICY}">\n`);
  writeFileSync(join(dir, 'Surges.txt'), '0001 An effect.\r\n');
  mkdirSync(join(dir, 'sub'));
  server = await serve(dir, 0);
  port = server.address().port;
});

after(() => {
  server?.close();
  server?.closeAllConnections();
  rmSync(dir, { recursive: true, force: true });
});

// The raw target goes out as written, with no client-side normalising.
function ask(method, target) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, method, path: target }, response => {
      response.resume();
      response.on('end', () => done(response));
    });
    req.on('error', fail);
    req.end();
  });
}

const cases = [
  { name: 'the page', method: 'GET', target: '/', status: 200 },
  { name: 'a file', method: 'GET', target: '/Surges.txt', status: 200 },
  { name: 'a file, HEAD', method: 'HEAD', target: '/Surges.txt', status: 200 },
  { name: 'a folder without a page', method: 'GET', target: '/sub/', status: 404 },
  { name: 'a missing file', method: 'GET', target: '/no/such/page', status: 404 },
  { name: 'a file under a file', method: 'GET', target: '/Surges.txt/x', status: 404 },
  { name: 'a way out of the site', method: 'GET', target: '/../../etc/passwd', status: 404 },
  { name: 'an encoded way out of the site', method: 'GET', target: '/%2e%2e/%2e%2e/etc/passwd', status: 404 },
  { name: 'an encoded NUL', method: 'GET', target: '/%00', status: 400 },
  { name: 'a NUL after a name', method: 'GET', target: '/Surges.txt%00.png', status: 400 },
  { name: 'a broken escape', method: 'GET', target: '/%E0%A4%A', status: 400 },
  { name: 'a name too long for the file system', method: 'GET', target: '/' + 'a'.repeat(300), status: 414 },
  { name: 'a target over 2048 characters', method: 'GET', target: '/' + 'a/'.repeat(1100), status: 414 },
  { name: 'POST', method: 'POST', target: '/', status: 405 },
  { name: 'DELETE', method: 'DELETE', target: '/Surges.txt', status: 405 },
  { name: 'PUT', method: 'PUT', target: '/Surges.txt', status: 405 },
];
for (const c of cases) {
  test(`${c.method} ${c.name}: ${c.status}`, async () => {
    const response = await ask(c.method, c.target);
    assert.equal(response.statusCode, c.status);
    assert.equal(response.headers['x-content-type-options'], 'nosniff');
    if (c.status === 405)
      assert.equal(response.headers.allow, 'GET, HEAD');
  });
}

test('the page goes out with its policy as a header, and no framing by another site; other files without', async () => {
  const page = `${POLICY}; frame-ancestors 'none'`;
  for (const [target, policy] of [['/', page], ['/index.html', page], ['/?seed=4', page], ['/Surges.txt', undefined]])
    assert.equal((await ask('GET', target)).headers['content-security-policy'], policy, target);
});
