// The offline copy.  Its worker takes over as soon as a new version is in
// the cache; a page that an older version served then offers to reload,
// which opens the new one at the same address (seed and all).

const offline = 'serviceWorker' in navigator ? navigator.serviceWorker : null;

function offerUpdates() {
  if (!offline)
    return;
  const older = offline.controller !== null;
  offline.addEventListener('controllerchange', () => {
    if (older)
      $('update').hidden = false;
  });
}

// The worker being installed hears the address the page was loaded from
// and the logo it shows, so that it keeps those from the browser's cache
// rather than loading them again.
const loadedFrom = location.href;
function keepOffline() {
  if (!offline)
    return;
  offline.register('sw.js').then(registration => {
    const tell = () => {
      const worker = registration.installing;
      if (worker)
        worker.postMessage({ page: loadedFrom, logo: $('logo').currentSrc || $('logo').src });
    };
    tell();
    registration.addEventListener('updatefound', tell);
  }).catch(error => console.warn('No offline copy:', error));
}

// On a visit after the first, the offline copy also keeps the tools.
function keepTools() {
  if (offline && offline.controller)
    offline.controller.postMessage({ keep: 'tools' });
}
