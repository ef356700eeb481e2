// Copy and Share: the clipboard, and the note that tells it took the text.
// Where the page has no clipboard (plain http under a name other than
// localhost), the text stands selected for the user to copy.

const COPIED_MS = 2000; // how long "Copied" shows

// Puts `copied` on the clipboard; `shown` tells it happened, for a moment.
async function toClipboard(copied, shown, spoken) {
  if (!navigator.clipboard) {
    offerToCopy(copied);
    return;
  }
  try {
    await navigator.clipboard.writeText(copied);
    announce(spoken);
    shown();
  } catch (error) {
    say('Could not copy: ' + errorText(error));
  }
}

// The text, selected in a box of its own, for the system's own copy.
function offerToCopy(text) {
  const box = $('to-copy');
  box.value = text;
  box.rows = Math.min(8, text.split('\n').length + 1);
  box.hidden = false;
  say(window.isSecureContext ? 'This browser gives the page no clipboard: the text is selected below, to copy.'
                             : 'The clipboard needs a secure connection (https or localhost): the text is selected below, to copy.');
  box.focus();
  box.select();
}

const timers = new Map();
// Shows `element` (hidden otherwise) for COPIED_MS.
function flash(element) {
  element.hidden = false;
  clearTimeout(timers.get(element));
  timers.set(element, setTimeout(() => { element.hidden = true; }, COPIED_MS));
}

async function copy() {
  const sheet = run.shown < 0 ? null : sheetAt(run.shown);
  const copied = sheet ? sheet.copy : output(core._qv_copy_text());
  await toClipboard(copied, () => flash($('copied')), 'Copied the four lines.');
}

// The sheet on show, its four lines and its link: through the system's
// share sheet where there is one, so that a player reads the surge on any
// device, otherwise both onto the clipboard.
async function share() {
  const sheet = run.shown < 0 ? null : sheetAt(run.shown);
  const url = sheet ? new URL(linkTo(sheet.reference), location.href).href : location.href;
  const lines = sheet ? sheet.copy : output(core._qv_copy_text());
  if (navigator.share) {
    try {
      await navigator.share({ title: document.title, text: lines, url });
      return;
    } catch (error) {
      if (error && error.name === 'AbortError')
        return; // the user closed the share sheet
    }
  }
  await toClipboard(lines + url + '\r\n', () => flash($('shared')), 'Copied the four lines and the link to this sheet.');
}
