// A static file server for the built site, on the loopback address only.
//   node web/serve.mjs [SITE-DIR] [PORT]      (defaults: build-web/site, 8000)
// Port 0 takes a free port. The first line printed is the address. Files go
// out gzip-compressed to browsers that accept it, as most static hosts send
// them.
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.wav': 'audio/wav',
  '.txt': 'text/plain; charset=windows-1252',
};

// The content security policy that the build writes into the site's page,
// sent with the page as a header too; none where the page has none.
async function sitePolicy(root, known) {
  try {
    const page = join(root, 'index.html');
    const { mtimeMs } = await stat(page);
    if (known.mtimeMs !== mtimeMs) {
      const found = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(await readFile(page, 'utf8'));
      Object.assign(known, { mtimeMs, policy: found ? found[1] : null });
    }
  } catch (error) {
    Object.assign(known, { mtimeMs: null, policy: null });
  }
  return known.policy;
}

// A policy in the page itself cannot forbid framing: it goes in the header.
export const FRAMING = "frame-ancestors 'none'";

// Longer request targets are refused with 414 (no file of the site has a
// name anywhere near it).
const MAX_TARGET = 2048;

function answer(response, status, text, headers = {}) {
  response.writeHead(status, { ...headers, 'Content-Type': 'text/plain; charset=utf-8',
                               'X-Content-Type-Options': 'nosniff' });
  response.end(text + '\n');
}

// `onServed(path, bytesSent)` hears of every file sent.
export function serve(root, port = 0, { host = '127.0.0.1', onServed = null } = {}) {
  root = resolve(root);
  const compressed = new Map(); // file -> {mtime, body}
  const known = { mtimeMs: null, policy: null };
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD')
      return answer(response, 405, 'Method not allowed', { 'Allow': 'GET, HEAD' });
    if (request.url.length > MAX_TARGET)
      return answer(response, 414, 'URI too long');
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (error) {
      return answer(response, 400, 'Bad request');
    }
    // A NUL can name no file; the file system calls would refuse it.
    if (path.includes('\0'))
      return answer(response, 400, 'Bad request');
    try {
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep))
        return answer(response, 404, 'Not found');
      if ((await stat(file)).isDirectory())
        file = join(file, 'index.html');
      const { mtimeMs, size } = await stat(file);
      // The page goes out with its policy, and one that a page's own
      // cannot give: no other site may show it in a frame of its own.
      if (file === join(root, 'index.html')) {
        const policy = await sitePolicy(root, known);
        response.setHeader('Content-Security-Policy', (policy ? policy + '; ' : '') + FRAMING);
      }
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
        'ETag': `"${size.toString(16)}-${Math.floor(mtimeMs).toString(16)}"`,
        'X-Content-Type-Options': 'nosniff',
      };
      if (request.headers['if-none-match'] === headers.ETag) {
        response.writeHead(304, headers);
        response.end();
        if (onServed)
          onServed(path, 0);
        return;
      }
      let body = await readFile(file);
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let packed = compressed.get(file);
        if (!packed || packed.mtimeMs !== mtimeMs)
          compressed.set(file, packed = { mtimeMs, body: gzipSync(body, { level: 9 }) });
        body = packed.body;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
      if (onServed)
        onServed(path, request.method === 'HEAD' ? 0 : body.length);
    } catch (error) {
      if (error.code === 'ENAMETOOLONG')
        answer(response, 414, 'URI too long');
      else if (error.code === 'ENOENT' || error.code === 'ENOTDIR')
        answer(response, 404, 'Not found');
      else
        answer(response, 500, 'Server error');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] || 'build-web/site';
  const port = Number(process.argv[3] ?? 8000);
  const server = await serve(root, port);
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
