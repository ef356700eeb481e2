// The switches, kept between visits in the browser's storage, and how they
// show.

const SETTINGS_KEY = 'quillovar-settings';

const SWITCHES = { sound: true, awake: false, 'single-keys': true }; // and their defaults
// The house rules' switches, each with its bit as the module takes it; all
// off by default.  They choose the rules of the runs to come, and show the
// rules of the run on show.
const RULE_SWITCHES = { 'only-my-list': 1, 'no-repeats': 2, 'dice-rolled': 4 };
const settings = (() => {
  const kept = {};
  for (const name of Object.keys(RULE_SWITCHES))
    kept[name] = false;
  try {
    const stored = JSON.parse(localStorage.getItem(SETTINGS_KEY));
    for (const name of [...Object.keys(SWITCHES), ...Object.keys(RULE_SWITCHES)])
      if (stored && typeof stored[name] === 'boolean')
        kept[name] = stored[name];
  } catch (error) {
    // Unreadable or out of reach: the defaults.
  }
  return { ...SWITCHES, ...kept };
})();

function keepSettings() {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch (error) {
    // The switch holds for this visit only.
  }
}

// Each switch shows its state, and Surge and Dweomer the keys that give
// them.
function showSwitches() {
  for (const name of [...Object.keys(SWITCHES), ...Object.keys(RULE_SWITCHES)])
    $(name).setAttribute('aria-pressed', String(settings[name]));
  const keys = settings['single-keys'] ? ['S', 'D'] : ['Alt+S', 'Alt+D'];
  $('surge').setAttribute('aria-keyshortcuts', keys[0]);
  $('dweomer').setAttribute('aria-keyshortcuts', keys[1]);
}
