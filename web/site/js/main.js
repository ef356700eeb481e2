// The controller: the page's commands wired to its buttons, switches and
// keys, then the start.  The last of the page's parts.

const fileInput = $('own-list-file');

buttons.forEach(button => { button.disabled = true; });

$('surge').addEventListener('pointerdown', event => {
  if (event.button === 0 && core) {
    sound.unlock();
    sound.play('click.wav');
  }
});
// Surge and Dweomer; the roll leaves the last command's message behind.
const command = dweomer => enqueue(() => { settle(); return roll(dweomer); });
$('surge').addEventListener('click', () => { sound.unlock(); command(false); });
$('dweomer').addEventListener('click', () => { sound.unlock(); command(true); });
$('copy').addEventListener('click', () => enqueue(copy));
$('own-list').addEventListener('click', () => fileInput.click());
fileInput.addEventListener('change', () => {
  const file = fileInput.files[0];
  fileInput.value = '';
  if (file)
    enqueue(() => useOwnFile(file));
});
$('shipped-list').addEventListener('click', () => enqueue(useShipped));
$('back').addEventListener('click', () => enqueue(() => step(run.shown - 1)));
$('forward').addEventListener('click', () => enqueue(() => step(run.shown + 1)));
$('share').addEventListener('click', () => enqueue(share));
$('older').addEventListener('click', () => { drawOlder(); showSteps(); });
$('new-run').addEventListener('click', () => enqueue(newRun));

document.addEventListener('visibilitychange', keepAwake);

// A control that takes the focus comes wholly into view, clear of a bar of
// commands fixed at the foot (the page's scroll padding); a browser may
// leave one half shown.
document.addEventListener('focusin', event => {
  const bar = $('commands');
  const box = event.target.getBoundingClientRect();
  const foot = getComputedStyle(bar).position === 'fixed' && !bar.contains(event.target)
    ? bar.getBoundingClientRect().top : innerHeight;
  if (box.top < 0 || box.bottom > foot)
    event.target.scrollIntoView({ block: 'nearest' });
});

// Each switch: one press turns it over; it shows its state and is kept.
for (const name of Object.keys(SWITCHES)) {
  $(name).addEventListener('click', () => {
    settings[name] = !settings[name];
    keepSettings();
    showSwitches();
    if (name === 'awake')
      settings.awake ? keepAwake() : letSleep();
    if (name === 'sound')
      settings.sound ? sound.unlock() : sound.close();
  });
}
// The house rules' switches: a press begins a new run under the rules.
for (const name of Object.keys(RULE_SWITCHES))
  $(name).addEventListener('click', () => enqueue(() => turnRule(name)));
showSwitches();
keepAwake();
// Where the browser lets sound play from the start, the audio device is
// opened while the module loads, for a roar in the first surge.
sound.possible();

// The access keys of the window's captions, with or without Alt, in
// either case; alone only while that switch is on.
window.addEventListener('keydown', event => {
  if (!core || event.ctrlKey || event.metaKey || event.isComposing)
    return;
  // Alt+Left and Alt+Right step through the run's sheets, in place of
  // the browser's Back and Forward.
  if (event.altKey && !event.shiftKey && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
    event.preventDefault();
    const by = event.key === 'ArrowLeft' ? -1 : 1;
    enqueue(() => step(run.shown + by));
    return;
  }
  const key = event.key.length === 1 && (event.altKey || settings['single-keys']) ? event.key.toLowerCase() : '';
  const is = letter => key === letter || (event.altKey && event.code === 'Key' + letter.toUpperCase());
  if (is('s') || is('d')) {
    event.preventDefault();
    sound.unlock();
    command(is('d'));
  }
});

offerUpdates();
$('reload').addEventListener('click', () => location.reload());

start().finally(() => $('window').classList.remove('starting')).then(() => {
  // The audio context, made now, so that the first press only starts it;
  // the click is fetched before the offline copy, which then finds it in
  // the browser's cache.
  sound.prepare();
  sound.fetched('click.wav').catch(() => {}).then(keepOffline).then(keepTools);
}, error => {
  say('Quillovar could not start: ' + errorText(error));
});
