// The browser build served on 127.0.0.1 for the browser test and the load
// benchmark, as scripts/web.sh --serve (src/host/web/serve.py) serves it to
// players: a file's brotli (.br) or gzip (.gz) copy with Content-Encoding when
// the request's Accept-Encoding names that encoding, the types the page needs,
// and a Cache-Control of the caller's choosing.
//
//   const site = await serveBuild(dir, { cacheControl: 'no-store' });
//   site.url; site.offline = true; site.sent; site.close();
//
// `offline` stands for the network gone: every request's connection is cut.
// `sent` counts the bytes that went over the wire, headers and bodies.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.json': 'application/json', '.svg': 'image/svg+xml' };

// The file a request names inside `root`, or null: nothing outside the tree
// (a sibling folder whose name starts with the tree's included), no folders.
export function fileFor(root, requestUrl) {
  let name;
  try {
    name = decodeURIComponent(new URL(requestUrl, 'http://x').pathname).replace(/^\/+/, '');
  } catch {
    return null;
  }
  const file = path.join(root, path.normalize(name || 'index.html'));
  if (!file.startsWith(root + path.sep)) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// The copy to send for `file` and its encoding, as the request accepts them.
export function encodedCopy(file, acceptEncoding) {
  const accepted = String(acceptEncoding || '').split(',').map((e) => e.split(';')[0].trim());
  for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']])
    if (accepted.includes(encoding) && fs.existsSync(file + ext))
      return { body: file + ext, encoding };
  return { body: file, encoding: null };
}

export async function serveBuild(dir, { cacheControl = 'no-cache' } = {}) {
  const root = path.resolve(dir);
  const site = { offline: false, sent: 0, url: '', server: null, close: () => site.server.close() };
  site.server = http.createServer((req, res) => {
    if (site.offline) {
      req.socket.destroy();
      return;
    }
    const file = fileFor(root, req.url);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    const { body, encoding } = encodedCopy(file, req.headers['accept-encoding']);
    const size = fs.statSync(body).size;
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': cacheControl, 'Content-Length': size, Vary: 'Accept-Encoding' };
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, headers);
    site.sent += size;
    fs.createReadStream(body).pipe(res);
  });
  site.server.on('connection', (socket) => {
    const write = socket.write.bind(socket);
    socket.write = (chunk, ...rest) => {
      // The headers go as text; the bodies are counted above.
      if (typeof chunk === 'string') site.sent += Buffer.byteLength(chunk);
      return write(chunk, ...rest);
    };
  });
  await new Promise((ok) => site.server.listen(0, '127.0.0.1', ok));
  site.url = `http://127.0.0.1:${site.server.address().port}/`;
  return site;
}
