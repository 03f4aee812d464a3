// The page's service worker: it keeps a copy of the page's files, so that
// after one visit the page opens and runs with no network. Each file is
// asked of the network first (so that a new build is seen at once) and
// taken from the copy when the network does not answer.
"use strict";

const CACHE = "tarvell-page";
const FILES = [
  "./",
  "index.html",
  "page.js",
  "page.css",
  "vendrall.js",
  "vendrall.wasm",
  "courseutil.js",
  "courseutil.wasm",
  "manifest.webmanifest",
  "favicon.ico",
  "icon-192.png",
  "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((kept) => kept || Promise.reject(new Error("offline"))),
      ),
  );
});
