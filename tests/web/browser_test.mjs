// The browser build in headless chromium: the page loads, the level shows, a
// tap on the add-machine control buys a machine, and a reload keeps it.
// Usage: node browser_test.mjs BUILD-WEB-DIR [SCREENSHOT.png]
// Exits 77 (skipped) when chromium or the built page is missing.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const SKIP = 77;
const dir = process.argv[2] && path.resolve(process.argv[2]);
const shotPath = process.argv[3];
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
  console.log(`skipped: no built web tree at '${dir}' (run scripts/web.sh)`);
  process.exit(SKIP);
}
if (!fs.existsSync(chromiumPath)) {
  console.log(`skipped: no chromium at ${chromiumPath}`);
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = createRequire(import.meta.url)('playwright-core'));
} catch (e) {
  console.log('skipped: playwright-core is not installed (scripts/web.sh installs it)');
  process.exit(SKIP);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') ||
    'index.html';
  const file = path.join(dir, path.normalize(name));
  if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

let failed = false;
const fail = (why) => { console.log('FAIL: ' + why); failed = true; };
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required'],
});
try {
  // A portrait phone screen with touch.
  const context = await browser.newContext({ viewport: { width: 405, height: 720 },
    deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));

  const machines = async () => page.evaluate(() => {
    const s = window.confectory.state();
    return s.levelData[s.selectedLevel].machineCounters.reduce((a, b) => a + b, 0);
  });
  // A control of the page's layout (the desktop's UI dump) by name, with the
  // middle of its rectangle in page pixels; null while it is not on screen.
  const control = async (name) => page.evaluate((n) => {
    const c = window.confectory.ui().controls.find((x) => x.name === n && x.interactable);
    if (!c) return null;
    const [x, y, w, h] = c.rect;
    return { ...c, x: x + w / 2, y: y + h / 2 };
  }, name);
  const openLevel = async () => {
    const t0 = Date.now();
    await page.waitForFunction(() => window.confectory && (window.confectory.started ||
      window.confectory.error), null, { timeout: 30000 });
    const error = await page.evaluate(() => window.confectory.error);
    if (error) throw new Error('the game did not start: ' + error);
    const started = Date.now() - t0;
    await page.waitForFunction(() => window.confectory.ui().controls.some(
      (x) => x.name === 'AddMachineBtn' && x.interactable), null, { timeout: 60000, polling: 200 });
    return { started, level: Date.now() - t0 };
  };

  await page.goto(url);
  const first = await openLevel();
  const startedAt = await page.evaluate(() => window.confectory.startedAt);
  console.log(`the loading screen ${Math.round(startedAt)} ms after the navigation started;` +
    ` the level with its controls ${first.level} ms after the page's load event`);

  const shot = await page.screenshot();
  if (shotPath) fs.writeFileSync(shotPath, shot);
  const colours = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
  console.log(`screenshot: ${colours} colours`);
  if (colours < 50) fail(`the screenshot looks blank (${colours} colours)`);

  const before = await machines();
  const button = await control('AddMachineBtn');
  await page.touchscreen.tap(button.x, button.y);
  try {
    await page.waitForFunction((n) => {
      const s = window.confectory.state();
      return s.levelData[s.selectedLevel].machineCounters.reduce((a, b) => a + b, 0) === n;
    }, before + 1, { timeout: 10000 });
  } catch (e) {
    fail(`a tap on the add-machine control at (${button.x}, ${button.y}) bought no machine`);
  }
  const after = await machines();
  console.log(`machines: ${before} before the tap, ${after} after`);

  // A reload straight away: leaving the page is quitting, which saves.
  const tutorialStep = () => page.evaluate(() => window.confectory.state().tutorialIndex);
  const stepBefore = await tutorialStep();
  await page.reload();
  await openLevel();
  const reloaded = await machines();
  console.log(`machines after a reload: ${reloaded}`);
  if (reloaded !== after) fail(`the reload lost the machine (${reloaded}, expected ${after})`);
  const stepAfter = await tutorialStep();
  if (stepAfter !== stepBefore)
    fail(`the reload put the tutorial back from step ${stepBefore} to ${stepAfter}`);

  // The rest of the tutorial as a player taps through it: each step's hand
  // points at the control to tap (sell the box, buy another, merge three).
  // Four steps. Between them, while no hand shows, the player earns and buys
  // on their own: sells the box until a machine is affordable, then buys one.
  const kTutorialSteps = 4;
  const tapped = [];
  for (let poll = 0; poll < 160; ++poll) {
    const target = await page.evaluate((steps) => {
      const ui = window.confectory.ui();
      const s = window.confectory.state();
      if (s.tutorialIndex >= steps) return { done: true };
      const middle = (c) => ({ name: c.name, x: c.rect[0] + c.rect[2] / 2, y: c.rect[1] + c.rect[3] / 2 });
      if (!ui.hand.visible) {
        const dollars = (c) => {
          const m = c && /\$([0-9.]+)/.exec(c.text);
          return m ? Number(m[1]) : 0;
        };
        const named = (n) => ui.controls.find((x) => x.name === n && x.interactable);
        const add = named('AddMachineBtn'), sell = named('SellBtn');
        const level = s.levelData[s.selectedLevel];
        const machines = level.machineCounters.reduce((a, b) => a + b, 0);
        if (add && machines < 3 && s.totalCash >= dollars(add)) return middle(add);
        if (sell && dollars(sell) > 0 && s.totalCash < dollars(add)) return middle(sell);
        return {};
      }
      const [tx, ty] = ui.hand.tip;
      const c = ui.controls.find((x) => x.interactable && tx >= x.rect[0] &&
        tx <= x.rect[0] + x.rect[2] && ty >= x.rect[1] && ty <= x.rect[1] + x.rect[3]);
      return c ? middle(c) : {};
    }, kTutorialSteps);
    if (target.done) break;
    if (target.name) {
      await page.touchscreen.tap(target.x, target.y);
      tapped.push(target.name);
      await page.waitForTimeout(600);
    } else {
      await page.waitForTimeout(250);
    }
  }
  console.log(`tutorial taps: ${tapped.join(', ')}`);
  // The three machines jump together into one of the next kind.
  await page.waitForFunction(() => {
    const s = window.confectory.state();
    return s.levelData[s.selectedLevel].machineCounters[1] >= 1;
  }, null, { timeout: 10000 }).catch(() => fail('the merge made no machine of the next kind'));
  const afterTutorial = await page.evaluate(() => {
    const s = window.confectory.state();
    return { step: s.tutorialIndex, level: s.levelData[s.selectedLevel] };
  });
  if (afterTutorial.step < kTutorialSteps)
    fail(`the tutorial stopped at step ${afterTutorial.step} of ${kTutorialSteps}`);
  for (const name of ['SellBtn', 'MergeBtn'])
    if (!tapped.includes(name)) fail(`the tutorial never led to ${name}`);
  console.log(`machines after the tutorial: ${JSON.stringify(afterTutorial.level.machineCounters)}`);

  // The sandbox's rewarded advert: watch it to the end, close it, get the reward.
  const investBefore = afterTutorial.level.investment_pointer;
  // Short of cash, the investment control offers the advert (its "AD" mark).
  const watch = (await control('DisabledInvestmentBtn')) || (await control('InvestmentBtn'));
  if (!watch) {
    fail('no watch-advert control after the tutorial');
  } else {
    await page.touchscreen.tap(watch.x, watch.y);
    try {
      await page.waitForFunction(() => {
        const ui = window.confectory.ui();
        return ui.advert && ui.advert.rewardEarned && ui.advert.closeAvailable;
      }, null, { timeout: 60000, polling: 250 });
      if (shotPath) await page.screenshot({ path: shotPath.replace(/\.png$/, '-advert.png') });
      const close = await control('AdvertClose');
      await page.touchscreen.tap(close.x, close.y);
      await page.waitForFunction(() => window.confectory.ui().advert === null, null,
        { timeout: 10000 });
    } catch (e) {
      fail('the test advert did not run to its reward and close: ' + e.message);
    }
  }
  const before2 = await page.evaluate(() => {
    const s = window.confectory.state();
    return s.levelData[s.selectedLevel];
  });
  console.log(`investment step ${investBefore} before the advert, ${before2.investment_pointer} after;` +
    ` machines ${JSON.stringify(before2.machineCounters)}`);
  if (!(before2.investment_pointer > investBefore)) fail('the advert\'s reward is missing');

  // The page goes out of sight (as when the player switches away): the game
  // saves, the save reaches the browser's storage and survives a reload.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible',
      configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForFunction((want) => {
    const s = window.confectory.saved();
    return s && window.confectory.stored() &&
      JSON.stringify(s.levelData[s.selectedLevel].machineCounters) === want;
  }, JSON.stringify(before2.machineCounters), { timeout: 15000 }).catch(() =>
    fail('the factory never reached the browser storage'));
  await setHidden(false);
  await page.reload();
  await page.waitForFunction(() => window.confectory && window.confectory.started, null,
    { timeout: 30000 });
  await page.waitForFunction(() => window.confectory.ui().scene !== '' &&
    window.confectory.ui().controls.some((x) => x.name === 'SellBtn'), null,
    { timeout: 60000, polling: 200 });
  const back = await page.evaluate(() => {
    const s = window.confectory.state();
    return s.levelData[s.selectedLevel];
  });
  for (const key of ['machineCounters', 'investment_pointer'])
    if (JSON.stringify(back[key]) !== JSON.stringify(before2[key]))
      fail(`after a reload ${key} is ${JSON.stringify(back[key])}, ` +
        `expected ${JSON.stringify(before2[key])}`);
  if (failed) console.log(logs.slice(-40).join('\n'));
  await context.close();
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
console.log(failed ? '0 passed, 1 failed' : 'PASS');
process.exit(failed ? 1 : 0);
