// The browser build's first visit and frame work on a phone, side by side with
// an unthrottled run of the same page (a benchmark, not a test).
//
//   node bench/web_load.mjs [BUILD-WEB-DIR] [--frames N] [--only load|frames]
//
// Each run is a first visit in a fresh browser profile, a 390 x 844 phone at
// three device pixels a page pixel with touch. "phone" adds Chromium's
// throttling: the CPU four times slower, 1.6 Mbit/s down, 750 kbit/s up, a
// 150 ms round trip. Reported: the bytes the server sent (headers and bodies,
// compressed as the browser asked; the service worker's own fetches
// included), the time from navigation to the game's loading screen, and to
// the first control a player can tap; then the mean frame work of N level
// frames (?bench=N) at the capped backing store and at the device's full
// pixels (?scale=3).
// Needs scripts/web.sh's build and its playwright-core (tests/web/node_modules).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { serveBuild } from '../tests/web/static_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
let frames = 120;
const fi = args.indexOf('--frames');
if (fi >= 0) {
  frames = Number(args[fi + 1]);
  args.splice(fi, 2);
}
let only = '';
const oi = args.indexOf('--only');
if (oi >= 0) {
  only = args[oi + 1];
  args.splice(oi, 2);
}
const dir = path.resolve(args[0] || path.join(here, '..', 'build-web'));
if (!fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`web_load: no built web tree at ${dir} (run scripts/web.sh)`);
  process.exit(1);
}
const { chromium } = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'))('playwright-core');

// Served as scripts/web.sh --serve serves it; `site.sent` counts the bytes on the wire.
const site = await serveBuild(dir);
const url = site.url;

const launch = async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'confectory-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist'],
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, profile };
};
const throttle = async (cdp, phone) => {
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', phone
    ? { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 }
    : { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: phone ? 4 : 1 });
};

const visit = async (phone) => {
  const { context, page, cdp, profile } = await launch();
  try {
    await throttle(cdp, phone);
    site.sent = 0;
    await page.goto(url, { waitUntil: 'commit' });
    // The first control a player can tap, in the page's own clock (from navigation).
    const interactive = await page.waitForFunction(() => {
      const c = window.confectory;
      return c && c.started && c.ui().controls.some((x) => x.interactable) && performance.now();
    }, null, { timeout: 180000, polling: 50 });
    const tapAt = await interactive.jsonValue();
    const startedAt = await page.evaluate(() => window.confectory.startedAt);
    const beforeWorker = site.sent;
    // The worker keeps the rest (icons, the page, the manifest) once the game runs.
    await page.waitForFunction(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === 'activated');
    }, null, { timeout: 120000, polling: 250 });
    await page.waitForTimeout(500);
    return { startedAt, tapAt, beforeWorker, bytes: site.sent };
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
};

const frameWork = async (phone, scale) => {
  const { context, page, cdp, profile } = await launch();
  try {
    await throttle(cdp, phone);
    await page.goto(`${url}?bench=${frames}${scale ? `&scale=${scale}` : ''}`);
    const b = await page.waitForFunction(() => window.confectory && window.confectory.bench, null,
      { timeout: 300000, polling: 250 });
    const result = await b.jsonValue();
    result.backing = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return `${c.width}x${c.height}`;
    });
    return result;
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
};

const kb = (n) => `${(n / 1000).toFixed(0)} kB`;
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const rows = [];
for (const phone of only === 'frames' ? [] : [false, true]) {
  const v = await visit(phone);
  rows.push([phone ? 'phone (CPU x4, 1.6 Mbit/s, 150 ms)' : 'unthrottled', v]);
}
if (only !== 'frames') {
  console.log(`first visit of ${url} (390x844 at scale 3)`);
  console.log('| Run | Over the wire (all / before the worker) | Loading screen | First tappable control |');
  console.log('|---|---|---|---|');
  for (const [name, v] of rows)
    console.log(`| ${name} | ${kb(v.bytes)} / ${kb(v.beforeWorker)} | ${s(v.startedAt)} | ${s(v.tapAt)} |`);
}
if (only !== 'load') {
  console.log(`\nlevel frame work, mean of ${frames} frames (?bench=${frames}), ${dir}`);
  console.log('| Run | Backing store | Frame work | Frame interval |');
  console.log('|---|---|---|---|');
  for (const [phone, scale] of [[false, 0], [true, 0], [false, 3], [true, 3]]) {
    const f = await frameWork(phone, scale);
    console.log(`| ${phone ? 'CPU x4' : 'unthrottled'} | ${f.backing}${scale ? ' (full device pixels)' : ''} | ` +
      `${f.workMs.toFixed(2)} ms | ${f.intervalMs.toFixed(1)} ms |`);
  }
}
site.close();
