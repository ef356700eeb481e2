// The runs kept in the browser: the last RUNS_KEPT runs, each with the
// reference of its last sheet, its list and its times, newest first.  The
// start address continues the newest; the others are listed, each with
// its link, and a click continues it here.

const RUNS_KEY = 'quillovar-runs';
const RUNS_KEPT = 20;
const runsList = $('runs');
const REFERENCE_FORM = /^[0-9]{1,10}(-[rR][a-zA-Z]{1,8})?-[0-9sSdD]+(-[0-9a-fA-F]{8})?$/;
let runsHeld = null;      // the runs, when the browser would not keep them
let runsListedFor;        // the run on show when the others were listed

// The runs kept, as far as they can be read: a value damaged, or written
// by something else, is passed over.
function keptRuns() {
  if (runsHeld)
    return runsHeld;
  let stored;
  try {
    stored = JSON.parse(localStorage.getItem(RUNS_KEY));
  } catch (error) {
    return [];
  }
  if (!Array.isArray(stored))
    return [];
  const isTime = value => Number.isFinite(value) && value >= 0;
  return stored.filter(kept => kept !== null && typeof kept === 'object' &&
    typeof kept.id === 'string' && kept.id.length <= 40 &&
    typeof kept.reference === 'string' && REFERENCE_FORM.test(kept.reference) &&
    typeof kept.list === 'string' && kept.list.length <= 1000 &&
    Number.isSafeInteger(kept.sheets) && kept.sheets > 0 && isTime(kept.began) && isTime(kept.changed))
    .slice(0, RUNS_KEPT);
}

function keepRuns(runs) {
  try {
    localStorage.setItem(RUNS_KEY, JSON.stringify(runs));
  } catch (error) {
    // Said once, after whatever the page says already.
    if (!runsHeld) {
      const message = $('message');
      message.append((message.textContent ? ' ' : '') + `The browser would not keep the runs ` +
                     `(${errorText(error)}): they are kept for this visit only.`);
    }
    runsHeld = runs;
  }
}

// The run on show takes the kept run `id` on, or begins one of its own.
function takeRun(id = null) {
  const kept = id === null ? undefined : keptRuns().find(other => other.id === id);
  run.id = kept ? kept.id : Date.now().toString(36) + Math.random().toString(36).slice(2, 10);
  run.began = kept ? kept.began : Date.now();
}

// The run on show, as it stands now, goes on top of the runs kept.
function keepRun() {
  if (!run.id || run.sheets === 0)
    return;
  const now = { id: run.id, reference: run.last, list: listInUse.name, sheets: run.sheets, began: run.began,
                changed: Date.now() };
  keepRuns([now, ...keptRuns().filter(other => other.id !== run.id)].slice(0, RUNS_KEPT));
  if (runsListedFor !== run.id)
    showRuns();
}

// The kept run that a reference opened from the address belongs to: the one
// the page's history state names (a reload), else one that ends with it.
function runOf(reference, state) {
  const runs = keptRuns();
  const named = state && typeof state.id === 'string' ? runs.find(kept => kept.id === state.id) : undefined;
  const found = named || runs.find(kept => kept.reference === reference);
  return found ? found.id : null;
}

const WHEN = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' });

// The runs kept other than the one on show.
function showRuns() {
  runsListedFor = run.id;
  const others = keptRuns().filter(kept => kept.id !== run.id);
  runsList.replaceChildren(...others.map(kept => {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.setAttribute('href', '');
    writtenWhenUsed(link, () => linkTo(kept.reference));
    link.textContent = abridged(kept.reference, SHOWN_REFERENCE);
    link.title = 'The link to the last sheet of this run';
    link.addEventListener('click', event => {
      if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey)
        return;
      event.preventDefault();
      enqueue(() => openLink(kept.reference, { id: kept.id }));
    });
    const sheets = `${kept.sheets} ${kept.sheets === 1 ? 'sheet' : 'sheets'}`;
    item.append(`${WHEN.format(kept.changed)}: ${sheets}, ${kept.list}. `, link);
    return item;
  }));
  $('earlier').hidden = others.length === 0;
}

// New run: the run on show is kept among the others, and a run seeded from
// the clock opens with a surge, as a visit does.
async function newRun() {
  core._qv_new_run();
  run.sheets = 0;
  run.fromClock = true;
  await roll(false);
}
