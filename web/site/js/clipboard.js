// Copy and Share: the clipboard, and the note that tells it took the text.

const COPIED_MS = 2000; // how long "Copied" shows

// Puts `copied` on the clipboard; `shown` tells it happened, for a moment.
async function toClipboard(copied, shown, spoken) {
  try {
    if (!navigator.clipboard)
      throw new Error('this page has no clipboard access here (it needs https or localhost)');
    await navigator.clipboard.writeText(copied);
    announce(spoken);
    shown();
  } catch (error) {
    say('Could not copy: ' + errorText(error));
  }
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

// The link to the sheet on show: through the system's share sheet where
// there is one, otherwise onto the clipboard.
async function share() {
  const url = location.href;
  if (navigator.share) {
    try {
      await navigator.share({ title: document.title, url });
      return;
    } catch (error) {
      if (error && error.name === 'AbortError')
        return; // the user closed the share sheet
    }
  }
  await toClipboard(url, () => flash($('shared')), 'Copied the link to this sheet.');
}
