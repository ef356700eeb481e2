// The run: the sheet on show, the commands that make sheets, and the run
// that a reference opens.

const LINE_IDS = ['target', 'duration', 'special', 'effect'];
const lines = LINE_IDS.map($);
const REPLAY_PIECE = 20000;  // commands replayed between two paints

// The module holds the run; the page draws the sheet on show and the
// newest sheets of the history, and asks the module for any other.
const run = {
  sheets: 0,        // sheets of the run so far
  shown: -1,        // the sheet on show; -1 before the first
  last: '',         // the reference of the run's last sheet
  top: 0,           // the history holds the entries of sheets bottom to top - 1
  bottom: 0,
  fromClock: false, // whether the clock seeded the run
  id: null,         // the run kept in the browser that this run is
  began: 0,         // when it began
};

// Sheet `index` of the run: its lines, what made it, its reference and
// the text Copy puts on the clipboard; null when there is none.
function sheetAt(index) {
  if (!core._qv_pick(index))
    return null;
  return {
    index,
    lines: LINE_IDS.map((_, i) => text(core._qv_line(i), core._qv_line_length(i))),
    maker: output(core._qv_maker()),
    reference: output(core._qv_reference()),
    copy: output(core._qv_copy_text()),
  };
}

// The reference of sheet `index` alone.
function referenceOf(index) {
  return core._qv_pick(index) ? output(core._qv_reference()) : '';
}

// A link to a reference.  ?r=REF, as every edition writes it, while it is
// short enough for any server's request line; a longer one goes in the
// fragment, #r=REF, which no request carries and the page reads itself.
const QUERY_REFERENCE_MAX = 1000;
function linkTo(reference) {
  return reference.length <= QUERY_REFERENCE_MAX ? '?r=' + reference : location.pathname + '#r=' + reference;
}

// The reference of the address: its fragment's, else its query's, or null.
function addressReference() {
  const fragment = new URLSearchParams(location.hash.slice(1)).get('r');
  return fragment !== null ? fragment : new URLSearchParams(location.search).get('r');
}

// A long reference as a message or an entry shows it: its start and its
// end (the list's fingerprint) around an ellipsis.
function abridged(reference, length) {
  return reference.length <= length ? reference : reference.slice(0, length - 10) + '…' + reference.slice(-9);
}

function showSeed() {
  // The module hands the unsigned 32-bit seed over as a signed number.
  const seed = core._qv_run_seed() >>> 0;
  const paragraph = $('seed');
  paragraph.textContent = (run.fromClock ? 'Seeded from the clock: ' : 'Seed ') + seed + '. ';
  const link = document.createElement('a');
  link.href = '?seed=' + seed;
  link.textContent = 'Replay this seed';
  paragraph.append(link);
}

// The address names the sheet on show, in place of the one before it, so
// that the browser's Back still leaves the page; the whole run goes with
// it in the page's history state, so that a reload or a restored tab
// brings back every sheet.  Browsers refuse or ignore more than about 200
// changes in ten seconds, and Firefox keeps memory for each one: after a
// burst of ADDRESS_BURST changes the address follows at most once in
// ADDRESS_EVERY_MS, with the sheet on show by then.
const ADDRESS_BURST = 30;
const ADDRESS_EVERY_MS = 1000;
const addressWrites = { tokens: ADDRESS_BURST, at: 0, pending: null, timer: 0 };
function keepAddress(reference) {
  addressWrites.pending = { state: { run: run.last, id: run.id }, url: linkTo(reference) };
  if (!addressWrites.timer)
    writeAddress();
}

function writeAddress() {
  const now = performance.now();
  const writes = addressWrites;
  writes.timer = 0;
  writes.tokens = Math.min(ADDRESS_BURST, writes.tokens + (now - writes.at) / ADDRESS_EVERY_MS);
  writes.at = now;
  if (writes.tokens < 1) {
    writes.timer = setTimeout(writeAddress, (1 - writes.tokens) * ADDRESS_EVERY_MS);
    return;
  }
  --writes.tokens;
  const { state, url } = writes.pending;
  writes.pending = null;
  try {
    history.replaceState(state, '', url);
  } catch (error) {
    // Refused all the same: the address stays as it was.
  }
}

// Puts the sheet on show and names it in the address.
function display(sheet, spoken) {
  sheet.lines.forEach((value, i) => { lines[i].textContent = value; });
  run.shown = sheet.index;
  while (run.bottom > sheet.index)
    drawOlder();
  showSteps();
  keepAddress(sheet.reference);
  announce(`${spoken} Target: ${sheet.lines[0]} Duration: ${sheet.lines[1]} Special: ${sheet.lines[2]} ` +
           `Effect: ${sheet.lines[3]}`);
}

// The run's sheets have changed: a new run, or one more sheet.
function madeSheets(newRun) {
  run.sheets = core._qv_sheets();
  if (newRun) {
    forgetHistory();
    takeRun();
  }
  const last = sheetAt(run.sheets - 1);
  run.last = last ? last.reference : '';
  drawNewest();
  keepRun();
  return last;
}

// Runs the next command of the run.  Its sheet goes at the end of the
// history, also when an earlier sheet is on show.
async function roll(dweomer) {
  const newRun = !core._qv_run_on_list();
  const ended = dweomer ? core._qv_dweomer() : core._qv_surge();
  const roars = core._qv_roars();
  const clicks = core._qv_clicks();
  for (let i = 0; i < clicks; ++i)
    sound.play('click.wav');
  if (newRun) {
    run.fromClock = run.fromClock && run.sheets === 0;
    showSeed();
  }
  const last = madeSheets(newRun);
  // As in the window, the lines change once the roar has ended; until
  // then the pressed command shows busy, and later presses wait.
  if (roars && settings.sound) {
    const pressed = $(dweomer ? 'dweomer' : 'surge');
    const busy = [pressed, $('sheet')];
    pressed.classList.add('busy');
    busy.forEach(element => element.setAttribute('aria-busy', 'true'));
    try {
      for (let i = 0; i < roars; ++i)
        await sound.play('roar.wav');
    } finally {
      pressed.classList.remove('busy');
      busy.forEach(element => element.removeAttribute('aria-busy'));
    }
  }
  if (last)
    display(last, 'New surge.');
  if (!ended)
    say('The roll stopped part way; the lines show what it wrote.');
}

// Shows sheet `index` again, as it was made: no sound, no roll.
function step(index) {
  if (index < 0 || index >= run.sheets || index === run.shown)
    return;
  const sheet = sheetAt(index);
  if (sheet)
    display(sheet, `Sheet ${index + 1} of ${run.sheets}.`);
}

function pause() {
  return new Promise(resolve => setTimeout(resolve, 0));
}

// Opens a reference on the list in use: the count of its commands, or
// {why} when it cannot be replayed here.
function openReference(reference) {
  if (!putInput(new TextEncoder().encode(reference)))
    return { why: 'not enough memory to open it' };
  const opened = core._qv_open_reference();
  core._qv_drop_input();
  if (opened < 0)
    return { why: output(core._qv_error()), otherList: opened === -2 };
  return { count: core._qv_replay_step(0) };
}

// Runs the commands of the reference opened, a piece at a time, so that
// a long run never freezes the page; true once every one has run.
async function replayed() {
  let left;
  while ((left = core._qv_replay_step(REPLAY_PIECE)) > 0)
    await pause();
  return left === 0;
}

// `?r=REF` or `#r=REF`: the run the reference names, on show at its sheet,
// silently; false, once the page has said why, when it cannot be opened
// here.  `whole` is the whole run of which the reference names one sheet,
// from the page's history state (a reload after stepping back); `id` the
// run kept in the browser that it continues; `then` what the message says
// comes next.
async function openLink(reference, { whole = null, id = null, then = null } = {}) {
  const shown = abridged(reference, 80);
  const opened = openReference(reference);
  let ok = opened.why === undefined;
  let index = ok ? opened.count - 1 : -1;
  if (ok && whole && whole !== reference && openReference(whole).why === undefined) {
    ok = await replayed();
    if (!ok || referenceOf(index) !== reference) {
      ok = openReference(reference).why === undefined && await replayed();
      index = core._qv_sheets() - 1;
    }
  } else if (ok) {
    ok = await replayed();
  }
  if (!ok) {
    // A reference refused leaves the run on hand as it was; one that could
    // not be replayed leaves none, nor does a visit that opened with it.
    // Then the next command begins a run seeded from the clock.
    const none = opened.why === undefined || run.sheets === 0;
    if (none) {
      core._qv_new_run();
      run.fromClock = true;
      run.sheets = 0;
      run.shown = -1;
      run.id = null;
      forgetHistory();
      showSeed();
    }
    const why = opened.why || 'not enough memory to replay it';
    say((opened.otherList ? `The reference ${shown} cannot be shown here: ${why}. `
                          : `Invalid reference '${shown}': ${why}. `) +
        (then || (none ? 'Surge or Dweomer begins a new run.' : 'The run on show goes on.')));
    showSteps();
    return false;
  }
  run.fromClock = false;
  showSeed();
  run.sheets = core._qv_sheets();
  run.last = referenceOf(run.sheets - 1);
  forgetHistory(run.sheets);
  drawOlder();
  takeRun(id);
  keepRun();
  display(sheetAt(index), `Sheet ${index + 1} of ${run.sheets}.`);
  return true;
}
