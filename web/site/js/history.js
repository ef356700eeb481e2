// The history view: an entry for each sheet of the run, newest first, and
// the steps through them.

const CAPTIONS = ['Target:', 'Duration:', 'Special:', 'Effect:'];
const HISTORY_PAGE = 50;     // history entries drawn at a time, and kept by a live run
const SHOWN_REFERENCE = 40;  // the longest reference an entry shows whole
const historyList = $('history');

// A link to a run holds the whole run: its address, from `href`, is
// written when it is about to be used, so that a long run's links stay
// small until then.
function writtenWhenUsed(link, href) {
  const writing = new AbortController();
  const write = () => {
    link.href = href();
    writing.abort();
  };
  for (const type of ['pointerenter', 'pointerdown', 'focus', 'contextmenu'])
    link.addEventListener(type, write, { signal: writing.signal });
}

function entry(sheet) {
  const item = document.createElement('li');
  item.dataset.index = String(sheet.index);
  const made = document.createElement('p');
  made.className = 'made';
  made.textContent = `Sheet ${sheet.index + 1}: ${sheet.maker}`;
  const lines = document.createElement('dl');
  sheet.lines.forEach((value, i) => {
    const caption = document.createElement('dt');
    caption.textContent = CAPTIONS[i];
    const line = document.createElement('dd');
    line.textContent = value;
    lines.append(caption, line);
  });
  const tools = document.createElement('p');
  tools.className = 'tools';
  const copy = document.createElement('button');
  copy.type = 'button';
  copy.textContent = 'Copy';
  copy.setAttribute('aria-label', `Copy sheet ${sheet.index + 1}`);
  const copied = document.createElement('span');
  copied.className = 'copied';
  copied.textContent = 'Copied';
  copied.hidden = true;
  copy.addEventListener('click', () => enqueue(() =>
    toClipboard(sheet.copy, () => flash(copied), `Copied sheet ${sheet.index + 1}.`)));
  const link = document.createElement('a');
  link.setAttribute('href', '');
  link.textContent = abridged(sheet.reference, SHOWN_REFERENCE);
  link.title = 'The link to this sheet';
  writtenWhenUsed(link, () => linkTo(referenceOf(sheet.index)));
  // A plain click shows the sheet here; the link itself is for sharing,
  // a bookmark or a new tab.
  link.addEventListener('click', event => {
    if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey)
      return;
    event.preventDefault();
    enqueue(() => step(sheet.index));
  });
  tools.append(copy, copied, ' ', link);
  item.append(made, lines, tools);
  return item;
}

// The history begins again: another run, or the same one drawn afresh.
function forgetHistory(at = 0) {
  historyList.replaceChildren();
  run.top = run.bottom = at;
  showRunRules();
}

// The entries of the sheets made since the history was last drawn, on top.
// A live run keeps a page of them, as a run opened from its reference
// does: the oldest go once more stand, and "Show older sheets" brings them
// back.
function drawNewest() {
  if (run.sheets - run.top > HISTORY_PAGE)
    forgetHistory(run.sheets - HISTORY_PAGE);
  while (run.top < run.sheets) {
    const sheet = sheetAt(run.top);
    if (!sheet)
      break;
    historyList.prepend(entry(sheet));
    ++run.top;
  }
  for (; run.top - run.bottom > HISTORY_PAGE; ++run.bottom)
    historyList.lastElementChild.remove();
  $('older').hidden = run.bottom === 0;
}

// The next page of older entries, at the bottom.
function drawOlder() {
  for (let i = 0; i < HISTORY_PAGE && run.bottom > 0; ++i) {
    const sheet = sheetAt(run.bottom - 1);
    if (!sheet)
      break;
    historyList.append(entry(sheet));
    --run.bottom;
  }
  $('older').hidden = run.bottom === 0;
}

function showSteps() {
  $('back').disabled = run.shown <= 0;
  $('forward').disabled = run.shown < 0 || run.shown >= run.sheets - 1;
  $('share').disabled = run.shown < 0;
  $('position').textContent = run.shown < 0 ? '' : `Sheet ${run.shown + 1} of ${run.sheets}`;
  for (const item of historyList.querySelectorAll('[aria-current]'))
    item.removeAttribute('aria-current');
  const current = historyList.querySelector(`li[data-index="${run.shown}"]`);
  if (current)
    current.setAttribute('aria-current', 'true');
  $('older').hidden = run.bottom === 0;
}
