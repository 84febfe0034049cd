// The game's service worker: keeps this build's files in a cache of its own
// version, so the game starts with no network after the first visit. A new
// build (another version) is fetched in the background while the old one
// plays and takes over on the next launch, when no page of the old one is
// open; then the old caches go.
'use strict';
const kVersion = '{{{ VERSION }}}';
const kCache = 'confectory-' + kVersion;
const kFiles = {{{ FILES }}};

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The page has already put what it downloaded itself (the game's code and
    // data); only the rest comes over the network.
    for (const name of kFiles) {
      if (await cache.match(name)) continue;
      const response = await fetch(name, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      await cache.put(name, response);
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('confectory-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The page, whatever its query (?seed=, ?bench=), is index.html.
    const hit = request.mode === 'navigate' ? await cache.match('index.html')
      : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
