// Effect lists: the shipped one, and the user's own, checked and kept for
// later visits.

const STORE_KEY = 'quillovar-own-list';
const MAX_FILE_BYTES = 64 * 1024 * 1024; // as the desktop loader
const SHIPPED = 'Surges.txt';

function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function fromBase64(data) {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i)
    bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The own list kept from an earlier visit: {name, bytes}, or null.
function storedList() {
  let kept;
  try {
    kept = localStorage.getItem(STORE_KEY);
  } catch (error) {
    return null;
  }
  if (kept === null)
    return null;
  try {
    const { name, data } = JSON.parse(kept);
    if (typeof name !== 'string' || typeof data !== 'string')
      throw new Error('not a list');
    return { name, bytes: fromBase64(data) };
  } catch (error) {
    // Said once: the damaged copy is let go, and later visits open with
    // the shipped list in silence.
    say('Your own list kept in this browser could not be read back; using the shipped list.');
    forget();
    return null;
  }
}

function forget() {
  try {
    localStorage.removeItem(STORE_KEY);
  } catch (error) {
    // Storage is out of reach altogether: nothing is kept.
  }
}

// Keeps the list for later visits; null, or why it could not.  A list
// kept before is then let go, so that no later visit opens with a list
// that the user has replaced.
function keep(name, bytes) {
  try {
    localStorage.setItem(STORE_KEY, JSON.stringify({ name, data: toBase64(bytes) }));
    return null;
  } catch (error) {
    forget();
    return errorText(error);
  }
}

async function fetchShipped() {
  const response = await fetch(SHIPPED);
  if (!response.ok)
    throw new Error(response.status === 404 ? 'File not found' : `HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// Makes the bytes the list; the count of templates, or null.
function useBytes(bytes) {
  if (!putInput(bytes))
    return null;
  const count = core._qv_use_input();
  return count < 0 ? null : count;
}

const listInUse = { name: SHIPPED };

function showList(name, own, count) {
  listInUse.name = name;
  const kind = own ? 'your own list' : 'the shipped list';
  const templates = `${count} ${count === 1 ? 'template' : 'templates'}`;
  $('list-name').textContent = `Effects: ${name}, ${kind}, ${templates}.`;
}

function noTemplates(name, count) {
  return count === 0 ? `${name} holds no templates: only the built-in effects are drawn. ` : '';
}

async function useOwnFile(file) {
  const name = file.name;
  if (file.size > MAX_FILE_BYTES) {
    say(`${name}: the file is larger than 64 MiB. The list is unchanged.`);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    say(`${name}: the file could not be read (${errorText(error)}). The list is unchanged.`);
    return;
  }
  const tools = await toolsWith(name, bytes);
  if (!tools)
    return;
  const table = tools._qv_input_is_table();
  tools._qv_drop_input();
  if (table) {
    offerImport(name, bytes);
    return;
  }
  await useOwnBytes(name, bytes);
}

// The tools holding the bytes as their input, or null once the page has
// said why they could not be had.
async function toolsWith(name, bytes) {
  let tools;
  try {
    tools = await loadTools();
  } catch (error) {
    say(`${name}: the check could not be loaded (${errorText(error)}). The list is unchanged.`);
    return null;
  }
  if (!putInput(bytes, tools)) {
    say(`${name}: not enough memory for the file. The list is unchanged.`);
    return null;
  }
  return tools;
}

// Makes the bytes the own list, kept for later visits, and shows the
// check report after `preface`.
async function useOwnBytes(name, bytes, preface = '') {
  const tools = await toolsWith(name, bytes);
  if (!tools)
    return;
  const report = await checkReport(name, tools);
  tools._qv_drop_input();
  if (!putInput(bytes)) {
    say(`${name}: not enough memory for the file. The list is unchanged.`);
    return;
  }
  const count = core._qv_use_input();
  core._qv_drop_input();
  if (count < 0 || report === null) {
    say(`${name}: not enough memory for the list. The list is unchanged.`);
    return;
  }
  const refused = keep(name, bytes);
  showList(name, true, count);
  $('report').textContent = preface + report;
  say(noTemplates(name, count) +
      (refused ? `The browser would not keep the list (${refused}): it is used for this visit only, ` +
                 'and the next visit opens with the shipped list.' : ''));
  await listChanged();
}

// Another list makes another run: it opens with a surge, as a visit does,
// so that the address names a sheet of the list in use.
async function listChanged() {
  chooseRules();
  if (run.sheets > 0 && !core._qv_run_on_list())
    await roll(false);
}

async function useShipped() {
  let bytes;
  try {
    bytes = await fetchShipped();
  } catch (error) {
    say(`${SHIPPED}: ${errorText(error)}. The list is unchanged.`);
    return;
  }
  const count = useBytes(bytes);
  core._qv_drop_input();
  if (count === null) {
    say(`${SHIPPED}: not enough memory for the list. The list is unchanged.`);
    return;
  }
  forget();
  showList(SHIPPED, false, count);
  $('report').textContent = '';
  say('');
  await listChanged();
}
