// The house rules: their switches choose the rules of the runs to come and
// show the rules of the run on show, which the page names under its seed.

const RULE_NAMES = { 'only-my-list': 'Only my list', 'no-repeats': 'No repeats', 'dice-rolled': 'Dice rolled' };
// The switches wait for the module, as the commands do.
buttons.push(...Object.keys(RULE_SWITCHES).map($));

function ruleBits() {
  let bits = 0;
  for (const [name, bit] of Object.entries(RULE_SWITCHES))
    if (settings[name])
      bits |= bit;
  return bits;
}

// Adds to what the page says already.
function sayToo(text) {
  const message = $('message');
  message.append((/\S$/.test(message.textContent) ? ' ' : '') + text);
}

// The switches' rules become those of the runs to come.  Rules that the
// list in use cannot run (only my list, on a list of no template) turn
// their switch off again, and the page says why.
function chooseRules() {
  if (core._qv_set_rules(ruleBits()) === 0)
    return;
  const why = output(core._qv_error());
  settings['only-my-list'] = false;
  keepSettings();
  showSwitches();
  core._qv_set_rules(ruleBits());
  sayToo(`Only my list is off: ${why}.`);
}

// A press on a rule's switch: the rules change, and a new run begins under
// them, the run before kept among the earlier ones.  A rule the list in use
// cannot run stays off, and the page says why.
async function turnRule(name) {
  settle();
  if (core._qv_set_rules(ruleBits() ^ RULE_SWITCHES[name]) !== 0) {
    say(`${RULE_NAMES[name]} cannot be turned on: ${output(core._qv_error())}.`);
    showSwitches();
    return;
  }
  settings[name] = !settings[name];
  keepSettings();
  showSwitches();
  await newRun();
}

// The rules of the run on show: named under its seed, and shown by the
// switches, which keep them for the runs to come.
function showRunRules() {
  const bits = core._qv_run_rules();
  let changed = false;
  for (const [name, bit] of Object.entries(RULE_SWITCHES)) {
    changed = changed || settings[name] !== ((bits & bit) !== 0);
    settings[name] = (bits & bit) !== 0;
  }
  if (changed) {
    keepSettings();
    showSwitches();
  }
  const named = output(core._qv_run_rules_text());
  const paragraph = $('run-rules');
  paragraph.textContent = named ? named + '.' : '';
  paragraph.hidden = !named;
}
