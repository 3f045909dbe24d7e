// The page's service worker: the whole build kept in a cache named after its version, so the
// game starts and plays with no network once it has been opened. The build writes the version
// and the file list below; a new build is a new service worker, which caches the new files
// beside the old, takes over and then drops every older cache.
const VERSION = 'unbuilt';
const FILES = [];
const CACHE = `hideseek-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Revalidated against the server: files this page has just loaded come back as "not
    // modified" instead of travelling twice.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('hideseek-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's address carries options (?autoplay=right): the page is the same file.
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
