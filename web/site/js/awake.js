// The screen kept on while the page is in front, when the switch says so;
// the browser lets the lock go whenever the page is hidden.  A switch that
// the browser refuses turns itself off and says why.

let awake = null;
async function keepAwake() {
  if (!settings.awake || awake || document.visibilityState !== 'visible')
    return;
  if (!('wakeLock' in navigator)) {
    refuseAwake(window.isSecureContext ? 'This browser cannot keep the screen on.'
                                       : 'Keeping the screen on needs a secure connection (https or localhost).');
    return;
  }
  try {
    const lock = await navigator.wakeLock.request('screen');
    if (!settings.awake) {
      lock.release().catch(() => {});
      return;
    }
    awake = lock;
    lock.addEventListener('release', () => { if (awake === lock) awake = null; });
  } catch (error) {
    // Hidden meanwhile: asked again when the page is back in front.
    if (document.visibilityState === 'visible')
      refuseAwake('The screen cannot be kept on: ' + errorText(error));
  }
}
function letSleep() {
  if (awake)
    awake.release().catch(() => {});
  awake = null;
}

function refuseAwake(why) {
  settings.awake = false;
  keepSettings();
  showSwitches();
  say(why);
}
