// The service worker of the Tilemoor site: keeps a copy of every file of one version of the site
// so that the game starts and plays with no network after the first visit, and moves to a new
// version without ever mixing the files of two.
//
// A version is one cache, named by a hash of the site's files (tools/web-site.sh writes it and
// the file list into the two lines below). Installing a version fetches all of its files or
// fails whole (the browser tries again at a later visit). A newer version, found when the
// browser checks this script at a visit, installs beside the running one and takes over once no
// page of the older one is open (the next visit after the game's tabs or window were closed; a
// reload stays with the version it runs), and the older cache goes then. The site's files are
// answered from the cache; anything else of the site (a host's settings.toml) from the network
// first, falling back to the last copy seen. Requests to other origins are left alone.
'use strict';

const BUILD = 'unstamped';
const SITE_FILES = [];

const CACHE_PREFIX = 'tilemoor-';
const CACHE = CACHE_PREFIX + BUILD;
const scopePath = new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  // 'no-cache' revalidates with the server, so a stale copy in the HTTP cache never enters.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(SITE_FILES.map((name) => new Request(name, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(scopePath)) return;
  let name = siteName(url.pathname.slice(scopePath.length));
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  event.respondWith(answer(request, name));
});

// The file name a path within the scope stands for, or null when it is not a well-formed one.
function siteName(path) {
  try {
    return decodeURIComponent(path);
  } catch (error) {
    return null;
  }
}

// The kept copy of a file of this version, else the network's answer.
async function answer(request, name) {
  const cache = await caches.open(CACHE);
  if (SITE_FILES.includes(name)) {
    const kept = await cache.match(name);
    if (kept) return kept;
    return fetch(request);
  }
  try {
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(request);
    if (kept) return kept;
    throw error;
  }
}
