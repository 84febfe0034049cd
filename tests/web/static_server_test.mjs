// The test and benchmark server (static_server.mjs): the precompressed copy a
// request accepts, the plain file otherwise, nothing outside the tree.
//   node static_server_test.mjs
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { serveBuild } from './static_server.mjs';

const top = fs.mkdtempSync(path.join(os.tmpdir(), 'confectory-serve-'));
const dir = path.join(top, 'site');
fs.mkdirSync(path.join(dir, 'sub'), { recursive: true });
fs.writeFileSync(path.join(dir, 'index.html'), 'page');
fs.writeFileSync(path.join(dir, 'index.wasm'), 'plain');
fs.writeFileSync(path.join(dir, 'index.wasm.br'), 'brotli');
fs.writeFileSync(path.join(dir, 'index.wasm.gz'), 'gzip');
fs.writeFileSync(path.join(dir, 'only.js.gz'), 'gzip');
fs.writeFileSync(path.join(dir, 'only.js'), 'plain');
// A sibling whose name starts with the tree's: never served.
fs.mkdirSync(path.join(top, 'site-other'));
fs.writeFileSync(path.join(top, 'site-other', 'secret'), 'secret');

const get = (url, encoding) => new Promise((ok, fail) => {
  const req = http.request(url, { headers: encoding === undefined ? {} : { 'Accept-Encoding': encoding } },
    (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body }));
    });
  req.on('error', fail);
  req.end();
});

const site = await serveBuild(dir);
let failed = 0;
const cases = [
  // path, Accept-Encoding, status, body, Content-Encoding, Content-Type
  ['', undefined, 200, 'page', undefined, 'text/html'],
  ['index.wasm', 'gzip, deflate, br', 200, 'brotli', 'br', 'application/wasm'],
  ['index.wasm', 'gzip;q=1.0', 200, 'gzip', 'gzip', 'application/wasm'],
  ['index.wasm', 'identity', 200, 'plain', undefined, 'application/wasm'],
  ['index.wasm', undefined, 200, 'plain', undefined, 'application/wasm'],
  ['only.js', 'br, gzip', 200, 'gzip', 'gzip', 'text/javascript'],
  ['sub', undefined, 404],
  ['missing.js', 'br', 404],
  ['..%2Fsite-other%2Fsecret', undefined, 404],
  ['../site-other/secret', undefined, 404],
  ['%E0%A4%A', undefined, 404],
];
for (const [p, enc, status, body, encoding, type] of cases) {
  const r = await get(site.url + p, enc);
  const why = [];
  if (r.status !== status) why.push(`status ${r.status}`);
  if (body !== undefined && r.body !== body) why.push(`body '${r.body}'`);
  if (status === 200 && r.headers['content-encoding'] !== encoding)
    why.push(`encoding ${r.headers['content-encoding']}`);
  if (type && r.headers['content-type'] !== type) why.push(`type ${r.headers['content-type']}`);
  if (status === 200 && Number(r.headers['content-length']) !== r.body.length)
    why.push(`length ${r.headers['content-length']}`);
  if (why.length) {
    console.log(`FAIL /${p} (${enc}): ${why.join(', ')}`);
    ++failed;
  }
}
// The bytes on the wire include the headers; offline cuts every connection.
if (site.sent <= 'pagebrotli'.length) {
  console.log(`FAIL sent counts ${site.sent} bytes`);
  ++failed;
}
site.offline = true;
const cut = await get(site.url, undefined).then(() => false, () => true);
if (!cut) {
  console.log('FAIL offline still answers');
  ++failed;
}
site.close();
fs.rmSync(top, { recursive: true, force: true });
console.log(failed ? `${failed} failed` : `${cases.length + 2} passed`);
process.exit(failed ? 1 : 0);
