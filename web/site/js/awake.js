// The screen kept on while the page is in front, when the switch says so;
// the browser lets the lock go whenever the page is hidden.

let awake = null;
async function keepAwake() {
  if (!settings.awake || awake || document.visibilityState !== 'visible')
    return;
  if (!('wakeLock' in navigator)) {
    say('This browser cannot keep the screen on.');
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
    say('The screen cannot be kept on: ' + errorText(error));
  }
}
function letSleep() {
  if (awake)
    awake.release().catch(() => {});
  awake = null;
}
