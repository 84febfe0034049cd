// The browser build in headless chromium: the page loads with its progress
// bar, the level shows, a tap on the add-machine control buys a machine; the
// page is installable (manifest, service worker) and a reload with the network
// off starts it from the worker's cache and keeps the machine; a second tab
// shows the other-tab notice, and "Play here" moves the game (and the
// purchase) between tabs without both ever playing; a hidden page's sound is
// suspended and comes back; a landscape phone keeps every control on screen.
// Usage: node browser_test.mjs BUILD-WEB-DIR [SCREENSHOT.png]
// Exits 77 (skipped) when chromium or the built page is missing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

import { serveBuild } from './static_server.mjs';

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

// As scripts/web.sh --serve does: a precompressed copy when the browser takes
// its encoding. `site.offline` stands for the network gone: every request fails.
const site = await serveBuild(dir, { cacheControl: 'no-store' });
const url = site.url;

let failed = false;
const fail = (why) => { console.log('FAIL: ' + why); failed = true; };
// A profile on disk, not an incognito one: the browser offers to install a
// page only outside incognito.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'confectory-browser-'));
// A portrait phone (390 x 844 page pixels at three device pixels each) with touch.
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required'],
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
});
try {
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));

  const machinesOf = async (p) => p.evaluate(() => {
    const s = window.confectory.state();
    return s.levelData[s.selectedLevel].machineCounters.reduce((a, b) => a + b, 0);
  });
  const machines = () => machinesOf(page);
  // A control of the page's layout (the desktop's UI dump) by name, with the
  // middle of its rectangle in page pixels; null while it is not on screen.
  const control = async (name) => page.evaluate((n) => {
    const c = window.confectory.ui().controls.find((x) => x.name === n && x.interactable);
    if (!c) return null;
    const [x, y, w, h] = c.rect;
    return { ...c, x: x + w / 2, y: y + h / 2 };
  }, name);
  const openLevelOn = async (p) => {
    const t0 = Date.now();
    await p.waitForFunction(() => window.confectory && (window.confectory.started ||
      window.confectory.error), null, { timeout: 30000 });
    const error = await p.evaluate(() => window.confectory.error);
    if (error) throw new Error('the game did not start: ' + error);
    const started = Date.now() - t0;
    await p.waitForFunction(() => window.confectory.ui().controls.some(
      (x) => x.name === 'AddMachineBtn' && x.interactable), null, { timeout: 60000, polling: 200 });
    return { started, level: Date.now() - t0 };
  };
  const openLevel = () => openLevelOn(page);

  await page.goto(url);
  const first = await openLevel();
  // The bar went over every download to the end.
  const loaded = await page.evaluate(() => window.confectory.loaded);
  console.log(`downloaded with the bar: ${JSON.stringify(loaded)}`);
  if (!loaded || loaded.received !== loaded.total || loaded.total < 1000000)
    fail(`the progress bar did not cover the downloads: ${JSON.stringify(loaded)}`);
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

  const audio = (p) => p.evaluate(() => window.confectory.audio());
  if ((await audio(page)) !== 'locked') fail(`before the first tap audio() is ${await audio(page)}`);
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

  const tutorialStep = () => page.evaluate(() => window.confectory.state().tutorialIndex);
  const stepBefore = await tutorialStep();

  // Installable: Chromium's own check finds nothing missing once the service
  // worker controls the page.
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated');
  }, null, { timeout: 30000, polling: 250 }).catch(() => fail('the service worker never activated'));
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  console.log(`installability errors: ${JSON.stringify(installabilityErrors)}`);
  if (installabilityErrors.length)
    fail(`not installable: ${installabilityErrors.map((e) => e.errorId).join(', ')}`);
  const manifest = await cdp.send('Page.getAppManifest');
  if (!manifest.url || (manifest.errors || []).length)
    fail(`the manifest: ${JSON.stringify(manifest.errors)}`);

  // A second tab of the same origin: the notice, never a second game. "Play
  // here" moves the game over with the purchase just made in the first tab,
  // and back again. Both tabs' status is sampled all along.
  const page2 = await context.newPage();
  page2.on('console', (m) => logs.push('tab 2: ' + m.text()));
  const status = (p) => p.evaluate(() => window.confectory ? window.confectory.status() : 'none')
    .catch(() => 'none');
  let bothPlayed = 0;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      const [a, b] = await Promise.all([status(page), status(page2)]);
      if (a === 'playing' && b === 'playing') ++bothPlayed;
      await new Promise((ok) => setTimeout(ok, 40));
    }
  })();
  await page2.goto(url);
  await page2.waitForFunction(() => window.confectory && window.confectory.status() === 'elsewhere',
    null, { timeout: 30000 }).catch(() => fail('the second tab did not say the game is elsewhere'));
  const noticeText = await page2.evaluate(() => document.getElementById('notice').innerText);
  if (!/Confectory is open in another tab/.test(noticeText) || !/Play here/.test(noticeText))
    fail(`the second tab's notice reads '${noticeText}'`);
  if ((await status(page)) !== 'playing') fail('the first tab stopped playing when a second opened');
  await page2.evaluate(() => window.confectory.playHere());
  await page2.waitForFunction(() => window.confectory.status() === 'playing', null,
    { timeout: 20000 }).catch(() => fail('"Play here" did not make the second tab play'));
  await openLevelOn(page2).catch((e) => fail('the second tab: ' + e.message));
  if ((await status(page)) !== 'elsewhere')
    fail(`after "Play here" in the second tab the first says ${await status(page)}`);
  const inSecond = await machinesOf(page2).catch(() => -1);
  console.log(`the second tab plays with ${inSecond} machines`);
  if (inSecond !== after) fail(`"Play here" lost the purchase (${inSecond} machines, expected ${after})`);
  // And back: the first tab's button (a new page of the first tab takes over).
  await page.click('#playHere');
  await page.waitForFunction(() => window.confectory && window.confectory.status() === 'playing',
    null, { timeout: 30000 }).catch(() => fail('"Play here" did not bring the game back'));
  await openLevel();
  if ((await status(page2)) !== 'elsewhere')
    fail(`the second tab says ${await status(page2)} after the first took the game back`);
  sampling = false;
  await sampler;
  if (bothPlayed) fail(`both tabs played at once (${bothPlayed} samples)`);
  await page2.close();

  // A reload with the network off: the service worker starts the game, and
  // leaving the page (quitting) saved the machine.
  site.offline = true;
  await context.setOffline(true);
  await page.reload();
  await openLevel().catch((e) => fail('with the network off: ' + e.message));
  const reloaded = await machines();
  site.offline = false;
  await context.setOffline(false);
  console.log(`machines after a reload with the network off: ${reloaded}`);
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
  // Bounded by time, not by polls: on a loaded machine the software-rendered
  // game runs slowly and each sale takes longer in real time.
  const tutorialDeadline = Date.now() + 150000;
  while (Date.now() < tutorialDeadline) {
    const target = await page.evaluate((steps) => {
      const ui = window.confectory.ui();
      const s = window.confectory.state();
      if (s.tutorialIndex >= steps) return { done: true };
      const middle = (c) => ({ name: c.name, x: c.rect[0] + c.rect[2] / 2, y: c.rect[1] + c.rect[3] / 2 });
      // Back after a minute or more (the tabs took turns): the earnings while
      // away come first.
      const collect = ui.controls.find((x) => x.name === 'CollectBtn' && x.interactable);
      if (collect) return middle(collect);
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
  const soundBefore = await audio(page);
  await setHidden(true);
  await page.waitForFunction(() => window.confectory.audio() === 'suspended', null,
    { timeout: 5000 }).catch(() => {});
  const soundHidden = await audio(page);
  await page.waitForFunction((want) => {
    const s = window.confectory.saved();
    return s && window.confectory.stored() &&
      JSON.stringify(s.levelData[s.selectedLevel].machineCounters) === want;
  }, JSON.stringify(before2.machineCounters), { timeout: 15000 }).catch(() =>
    fail('the factory never reached the browser storage'));
  await setHidden(false);
  await page.waitForFunction(() => window.confectory.audio() === 'running', null,
    { timeout: 5000 }).catch(() => {});
  const soundShown = await audio(page);
  console.log(`sound: ${soundBefore} playing, ${soundHidden} hidden, ${soundShown} shown again`);
  if (soundBefore !== 'running' || soundHidden !== 'suspended' || soundShown !== 'running')
    fail(`the sound did not follow the page's visibility (${soundBefore}, ${soundHidden}, ${soundShown})`);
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

  // Two fingers spreading apart zoom in (as the wheel does on the desktop);
  // one finger dragged across the factory moves the camera (as the mouse does).
  const camera = () => page.evaluate(() => window.confectory.camera());
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type,
    touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  const lens = await camera();
  await touch('touchStart', [[195, 390], [195, 450]]);
  for (let i = 1; i <= 6; ++i) {
    await touch('touchMove', [[195, 390 - i * 12], [195, 450 + i * 12]]);
    await page.waitForTimeout(50);
  }
  await touch('touchEnd', []);
  await page.waitForTimeout(300);
  const zoomed = await camera();
  await touch('touchStart', [[140, 380]]);
  for (let i = 1; i <= 6; ++i) {
    await touch('touchMove', [[140, 380 + i * 15]]);
    await page.waitForTimeout(50);
  }
  await touch('touchEnd', []);
  await page.waitForTimeout(300);
  const dragged = await camera();
  console.log(`camera: field of view ${lens.fieldOfView.toFixed(2)} -> ${zoomed.fieldOfView.toFixed(2)} ` +
    `after a pinch; position ${JSON.stringify(zoomed.position.map((v) => +v.toFixed(2)))} -> ` +
    `${JSON.stringify(dragged.position.map((v) => +v.toFixed(2)))} after a drag`);
  if (!(zoomed.fieldOfView < lens.fieldOfView - 0.1)) fail('a two-finger pinch did not zoom in');
  if (JSON.stringify(dragged.position) === JSON.stringify(zoomed.position))
    fail('a one-finger drag did not move the camera');

  // The phone turned on its side: the portrait game in the middle, the hint
  // beside it, every control on screen and none over another; the canvas
  // draws at most two device pixels a page pixel.
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => document.getElementById('turn').style.display === 'flex' &&
    window.confectory.ui().controls.every((c) => c.rect[0] >= 0), null, { timeout: 10000 })
    .catch(() => {});
  await page.waitForTimeout(500);
  const side = page;
  if (shotPath) await side.screenshot({ path: shotPath.replace(/\.png$/, '-landscape.png') });
  const sideView = await side.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return el.offsetParent === null && getComputedStyle(el).position !== 'fixed' ? null
        : { name: '#' + el.id, rect: [r.left, r.top, r.width, r.height] };
    };
    const canvas = document.getElementById('canvas');
    const controls = window.confectory.ui().controls.map((c) => ({ name: c.name, rect: c.rect }));
    for (const id of ['fullscreen', 'turn']) {
      const b = box(document.getElementById(id));
      if (b) controls.push(b);
    }
    return { controls, scale: canvas.width / canvas.clientWidth,
      canvas: [canvas.getBoundingClientRect().left, canvas.clientWidth],
      turn: document.getElementById('turn').innerText };
  });
  console.log(`landscape: canvas at ${JSON.stringify(sideView.canvas)}, drawn at ` +
    `${sideView.scale.toFixed(2)} device pixels a page pixel, ${sideView.controls.length} controls`);
  if (sideView.scale > 2.01) fail(`the canvas draws at ${sideView.scale} device pixels a page pixel`);
  if (!/Turn your phone/.test(sideView.turn)) fail('no hint to turn the phone in landscape');
  if (sideView.controls.length < 5) fail(`only ${sideView.controls.length} controls in landscape`);
  const [vw, vh] = [844, 390];
  for (const c of sideView.controls) {
    const [x, y, w, h] = c.rect;
    if (x < -0.5 || y < -0.5 || x + w > vw + 0.5 || y + h > vh + 0.5)
      fail(`in landscape ${c.name} is off the screen: ${JSON.stringify(c.rect)}`);
  }
  for (let i = 0; i < sideView.controls.length; ++i)
    for (let j = i + 1; j < sideView.controls.length; ++j) {
      // The full-screen control sits in the hint's empty corner.
      if (sideView.controls[i].name === '#fullscreen' && sideView.controls[j].name === '#turn') continue;
      const [a, b] = [sideView.controls[i].rect, sideView.controls[j].rect];
      const ox = Math.min(a[0] + a[2], b[0] + b[2]) - Math.max(a[0], b[0]);
      const oy = Math.min(a[1] + a[3], b[1] + b[3]) - Math.max(a[1], b[1]);
      if (ox > 0.5 && oy > 0.5)
        fail(`in landscape ${sideView.controls[i].name} and ${sideView.controls[j].name} overlap`);
    }
  if (failed) console.log(logs.slice(-40).join('\n'));
} catch (e) {
  fail(e.message);
} finally {
  await context.close();
  site.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failed ? '0 passed, 1 failed' : 'PASS');
process.exit(failed ? 1 : 0);
