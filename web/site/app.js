// The page: the window's commands over the core's C API (quillovar.js).
// Texts from the core are Windows-1252 bytes, shown as plain text.
'use strict';

(() => {
  const decoder = new TextDecoder('windows-1252');
  const LINE_IDS = ['target', 'duration', 'special', 'effect'];
  const STORE_KEY = 'quillovar-own-list';
  const SETTINGS_KEY = 'quillovar-settings';
  const COPIED_MS = 2000; // how long "Copied" shows
  const MAX_FILE_BYTES = 64 * 1024 * 1024; // as the desktop loader
  const SHIPPED = 'Surges.txt';
  const STARTING_MS = 5000; // the longest wait for the audio device

  const $ = id => document.getElementById(id);
  const lines = LINE_IDS.map($);
  const buttons = ['surge', 'dweomer', 'copy', 'own-list', 'shipped-list'].map($);
  const CAPTIONS = ['Target:', 'Duration:', 'Special:', 'Effect:'];
  const HISTORY_PAGE = 50;     // history entries drawn at a time
  const REPLAY_PIECE = 20000;  // commands replayed between two paints
  const fileInput = $('own-list-file');

  let core = null;            // the module, once instantiated
  let queue = Promise.resolve();

  // ---- Settings, kept between visits -----------------------------------------

  const SWITCHES = { sound: true, awake: false, 'single-keys': true }; // and their defaults
  const settings = (() => {
    const kept = {};
    try {
      const stored = JSON.parse(localStorage.getItem(SETTINGS_KEY));
      for (const name of Object.keys(SWITCHES))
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

  // ---- Messages ------------------------------------------------------------

  function say(text) { $('message').textContent = text; }

  function announce(text) {
    const region = $('announce');
    region.textContent = '';
    // A fresh text node each time, so a repeated text is announced again.
    requestAnimationFrame(() => { region.textContent = text; });
  }

  function errorText(error) { return error && error.message ? error.message : String(error); }

  // Commands run one after another, as in the window: a command pressed
  // while a roar plays waits for it.
  function enqueue(task) {
    queue = queue.then(task).catch(error => say('Something went wrong: ' + errorText(error)));
    return queue;
  }

  // ---- Bytes in and out of the module ---------------------------------------

  // Both modules, the core and the tools, take bytes and give texts alike.
  function text(pointer, length, module = core) {
    return decoder.decode(module.HEAPU8.subarray(pointer, pointer + length));
  }

  function putInput(bytes, module = core) {
    const pointer = module._qv_input(bytes.length);
    if (!pointer && bytes.length)
      return false;
    module.HEAPU8.set(bytes, pointer);
    return true;
  }

  // The check and the import of a picked file: a module of their own, the
  // larger part of the core's code, loaded the first time a file is picked
  // (the offline copy keeps it from the visit after the first).
  let toolsLoading = null;
  function loadTools() {
    if (!toolsLoading) {
      toolsLoading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'quillovar-tools.js';
        script.onload = () => resolve(createQuillovarTools());
        script.onerror = () => reject(new Error('quillovar-tools.js could not be loaded'));
        document.head.append(script);
      });
      toolsLoading.catch(() => { toolsLoading = null; });
    }
    return toolsLoading;
  }

  function output(pointer) {
    return text(pointer, core._qv_output_length());
  }

  // What `quillovar check NAME` prints for the input bytes, folds included;
  // past the first thousand findings, their count.  The core writes every
  // line; the page puts the name before the findings'.  The check reads a
  // piece at a time and lets the page draw in between, so a long list never
  // freezes it.
  const CHECK_PIECE = 1 << 20;
  async function checkReport(name, tools) {
    if (tools._qv_check_begin() < 0)
      return null;
    let step;
    while ((step = tools._qv_check_step(CHECK_PIECE)) === 1)
      await new Promise(resolve => setTimeout(resolve, 0));
    if (step < 0)
      return null;
    let report = '';
    const kept = tools._qv_report_findings();
    for (let i = 0; i < kept; ++i)
      report += name + text(tools._qv_finding_text(i), tools._qv_finding_length(i), tools) + '\n';
    return report + text(tools._qv_report_end(), tools._qv_report_end_length(), tools);
  }

  // ---- Sounds -----------------------------------------------------------------

  const sound = (() => {
    let context = null;
    const files = new Map();
    const buffers = new Map();

    function unlock() {
      try {
        if (!context)
          context = new AudioContext();
        if (context.state !== 'running')
          context.resume().catch(() => {});
      } catch (error) {
        context = null;
      }
    }

    // The file's bytes, fetched once.
    function fetched(name) {
      if (!files.has(name)) {
        const bytes = fetch(name).then(response => {
          if (!response.ok)
            throw new Error(`${name}: ${response.status}`);
          return response.arrayBuffer();
        });
        files.set(name, bytes);
        bytes.catch(() => files.delete(name));
      }
      return files.get(name);
    }

    // The decoded sound, once there is an audio context to decode it for.
    function load(name) {
      if (!buffers.has(name)) {
        const buffer = fetched(name).then(data => {
          unlock();
          return context.decodeAudioData(data.slice(0));
        });
        buffers.set(name, buffer);
        buffer.catch(() => buffers.delete(name));
      }
      return buffers.get(name);
    }

    // Whether the browser lets the page start sound now: after a press or a
    // key, or where it allows sound without one (Firefox can tell).
    function allowed() {
      if (navigator.userActivation && navigator.userActivation.hasBeenActive)
        return true;
      try {
        return navigator.getAutoplayPolicy ? navigator.getAutoplayPolicy('audiocontext') === 'allowed' : false;
      } catch (error) {
        return false;
      }
    }

    // Resolves once the context runs.  An audio context may take a second
    // or two to start (Firefox's does), so the page waits for it; it gives
    // up only where no sound is allowed, or after STARTING_MS, when the
    // device never comes.
    async function running() {
      unlock();
      if (!context)
        return false;
      if (context.state === 'running')
        return true;
      if (!allowed())
        return false;
      await new Promise(resolve => {
        const timer = setTimeout(done, STARTING_MS);
        function done() {
          clearTimeout(timer);
          context.removeEventListener('statechange', changed);
          resolve();
        }
        function changed() {
          if (context.state === 'running' || context.state === 'closed')
            done();
        }
        context.addEventListener('statechange', changed);
        context.resume().then(changed, done);
        changed();
      });
      return context.state === 'running';
    }

    // Plays a sound; the promise ends with it.  When the browser lets no
    // sound play (no press yet, or no audio at all) it ends at once.
    async function play(name) {
      if (!settings.sound)
        return;
      let buffer;
      try {
        buffer = await load(name);
      } catch (error) {
        return;
      }
      if (!await running())
        return;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      await new Promise(resolve => {
        source.addEventListener('ended', resolve);
        // Should the audio stall, the page goes on all the same.
        setTimeout(resolve, buffer.duration * 1000 + 5000);
        source.start();
      });
    }

    return { unlock, fetched, play };
  })();

  // ---- The run and its history -------------------------------------------------

  // The module holds the run; the page draws the sheet on show and the
  // newest sheets of the history, and asks the module for any other.
  const run = {
    sheets: 0,        // sheets of the run so far
    shown: -1,        // the sheet on show; -1 before the first
    last: '',         // the reference of the run's last sheet
    top: 0,           // the history holds the entries of sheets bottom to top - 1
    bottom: 0,
    fromClock: false, // whether the clock seeded the run
  };
  const historyList = $('history');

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

  function showSeed() {
    const seed = core._qv_run_seed();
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
  // brings back every sheet.
  function keepAddress(reference) {
    try {
      history.replaceState({ run: run.last }, '', '?r=' + reference);
    } catch (error) {
      // A browser may refuse a burst of changes: the address stays as it was.
    }
  }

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
    link.href = '?r=' + sheet.reference;
    link.textContent = sheet.reference;
    link.title = 'The link to this sheet';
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

  function forgetHistory(at = 0) {
    historyList.replaceChildren();
    run.top = run.bottom = at;
  }

  // The entries of the sheets made since the history was last drawn, on top.
  function drawNewest() {
    while (run.top < run.sheets) {
      const sheet = sheetAt(run.top);
      if (!sheet)
        break;
      historyList.prepend(entry(sheet));
      ++run.top;
    }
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
    if (newRun)
      forgetHistory();
    const last = sheetAt(run.sheets - 1);
    run.last = last ? last.reference : '';
    drawNewest();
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

  // `?r=REF`: the run the reference names, on show at its sheet, silently.
  // The page's own history state may hold the whole run of which the
  // reference names one sheet (a reload after stepping back).
  async function openLink(reference) {
    const shown = reference.length > 80 ? reference.slice(0, 80) + '…' : reference;
    const opened = openReference(reference);
    let ok = opened.why === undefined;
    let index = ok ? opened.count - 1 : -1;
    const whole = history.state && typeof history.state.run === 'string' ? history.state.run : null;
    if (ok && whole && whole !== reference && openReference(whole).why === undefined) {
      ok = await replayed();
      const sheet = ok ? sheetAt(index) : null;
      if (!sheet || sheet.reference !== reference) {
        ok = openReference(reference).why === undefined && await replayed();
        index = core._qv_sheets() - 1;
      }
    } else if (ok) {
      ok = await replayed();
    }
    if (!ok) {
      core._qv_seed_from_clock();
      run.fromClock = true;
      showSeed();
      const why = opened.why || 'not enough memory to replay it';
      say((opened.otherList ? `The reference ${shown} cannot be shown here: ${why}.`
                            : `Invalid reference '${shown}': ${why}.`) + ' Surge or Dweomer begins a new run.');
      showSteps();
      return;
    }
    run.fromClock = false;
    showSeed();
    run.sheets = core._qv_sheets();
    run.last = sheetAt(run.sheets - 1).reference;
    forgetHistory(run.sheets);
    drawOlder();
    display(sheetAt(index), `Sheet ${index + 1} of ${run.sheets}.`);
  }

  // ---- Effect lists ------------------------------------------------------------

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

  function showList(name, own, count) {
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
    if (run.sheets > 0 && !core._qv_run_on_list())
      await roll(false);
  }

  // ---- Published tables ----------------------------------------------------------

  // A picked file that reads as a published table (a d100 or d20 table, a
  // markdown or CSV table, plain lines) rather than an effect list: the
  // page offers to import it as `quillovar import` does, or to use it as
  // written.  The list stays as it was until the user chooses.
  function offerImport(name, bytes) {
    const paragraph = $('message');
    paragraph.textContent = `${name} looks like a published table rather than an effect list. ` +
                            'The list is unchanged until you choose. ';
    const choices = [['import-table', 'Import the table', () => importTable(name, bytes)],
                     ['use-as-written', 'Use it as written', () => useOwnBytes(name, bytes)]];
    for (const [id, label, choose] of choices) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = id;
      button.textContent = label;
      button.addEventListener('click', () => {
        say('');
        enqueue(choose);
      });
      paragraph.append(button, ' ');
    }
    $('import-table').focus();
  }

  async function importTable(name, bytes) {
    const tools = await toolsWith(name, bytes);
    if (!tools)
      return;
    const status = tools._qv_import_input();
    const report = status < 0 ? '' : text(tools._qv_import_report(), tools._qv_output_length(), tools)
      .split('\n').filter(line => line).map(line => name + line + '\n').join('');
    if (status < 0 || status === 2) {
      tools._qv_drop_input();
      $('report').textContent = report;
      say(status < 0 ? `${name}: not enough memory for the table. The list is unchanged.`
                     : `${name}: no row of the table could be read. The list is unchanged.`);
      return;
    }
    const list = tools.HEAPU8.slice(tools._qv_input_data(), tools._qv_input_data() + tools._qv_input_length());
    tools._qv_drop_input();
    await useOwnBytes(name, list, report);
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

  // ---- Start-up ------------------------------------------------------------------

  // As --seed N: a whole number from 0 to 4294967295.
  function parseSeed(value) {
    const trimmed = value.trim();
    if (!/^[0-9]+$/.test(trimmed))
      return null;
    const seed = Number(trimmed);
    return seed <= 4294967295 ? seed : null;
  }

  async function start() {
    const own = storedList();
    const shipped = own ? null : fetchShipped();
    if (shipped)
      shipped.catch(() => {}); // reported below
    core = await (window.quillovarStarting || createQuillovar());
    performance.mark('quillovar-module-ready');

    // The same order as the window: seed, load, then the first surge.  A
    // reference (?r=) brings its own seed.
    const query = new URLSearchParams(location.search);
    const reference = query.get('r');
    if (reference === null) {
      const asked = query.get('seed');
      const seed = asked === null ? null : parseSeed(asked);
      if (seed === null) {
        core._qv_seed_from_clock();
        if (asked !== null)
          say(`Invalid seed '${asked}': give a whole number from 0 to 4294967295. Seeded from the clock instead.`);
      } else {
        core._qv_seed(seed);
      }
      run.fromClock = seed === null;
    }

    if (own) {
      const count = useBytes(own.bytes);
      if (count === null)
        say(`${own.name}: not enough memory for the list.`);
      else
        showList(own.name, true, count);
    } else {
      try {
        const count = useBytes(await shipped);
        if (count !== null)
          showList(SHIPPED, false, count);
      } catch (error) {
        // As the command line does: built-in effects only.
        say(`${SHIPPED}: ${errorText(error)}. Only the built-in effects are drawn.`);
        showList(SHIPPED, false, 0);
      }
    }
    core._qv_drop_input();

    if (reference !== null) {
      await enqueue(() => openLink(reference));
    } else {
      // ?dweomer opens with the Dweomer check, as `roll --dweomer` begins.
      const opening = query.has('dweomer');
      await enqueue(() => roll(opening));
    }
    performance.mark('quillovar-first-surge');
    buttons.forEach(button => { button.disabled = false; });
    showSteps();
  }

  // ---- Wiring ----------------------------------------------------------------------

  buttons.forEach(button => { button.disabled = true; });

  $('surge').addEventListener('pointerdown', event => {
    if (event.button === 0 && core) {
      sound.unlock();
      sound.play('click.wav');
    }
  });
  $('surge').addEventListener('click', () => { sound.unlock(); enqueue(() => roll(false)); });
  $('dweomer').addEventListener('click', () => { sound.unlock(); enqueue(() => roll(true)); });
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
  document.addEventListener('visibilitychange', keepAwake);

  // Each switch: one press turns it over; it shows its state and is kept.
  function showSwitches() {
    for (const name of Object.keys(SWITCHES))
      $(name).setAttribute('aria-pressed', String(settings[name]));
    const keys = settings['single-keys'] ? ['S', 'D'] : ['Alt+S', 'Alt+D'];
    $('surge').setAttribute('aria-keyshortcuts', keys[0]);
    $('dweomer').setAttribute('aria-keyshortcuts', keys[1]);
  }
  for (const name of Object.keys(SWITCHES)) {
    $(name).addEventListener('click', () => {
      settings[name] = !settings[name];
      keepSettings();
      showSwitches();
      if (name === 'awake')
        settings.awake ? keepAwake() : letSleep();
    });
  }
  showSwitches();
  keepAwake();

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
      const dweomer = is('d');
      enqueue(() => roll(dweomer));
    }
  });

  // The offline copy.  Its worker takes over as soon as a new version is
  // in the cache; a page that an older version served then offers to
  // reload, which opens the new one at the same address (seed and all).
  const offline = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
  if (offline) {
    const older = offline.controller !== null;
    offline.addEventListener('controllerchange', () => {
      if (older)
        $('update').hidden = false;
    });
  }
  // The worker being installed hears the address the page was loaded from
  // and the logo it shows, so that it keeps those from the browser's cache
  // rather than loading them again.
  const loadedFrom = location.href;
  function keepOffline() {
    if (!offline)
      return;
    offline.register('sw.js').then(registration => {
      const tell = () => {
        const worker = registration.installing;
        if (worker)
          worker.postMessage({ page: loadedFrom, logo: $('logo').currentSrc || $('logo').src });
      };
      tell();
      registration.addEventListener('updatefound', tell);
    }).catch(error => console.warn('No offline copy:', error));
  }
  $('reload').addEventListener('click', () => location.reload());

  start().then(() => {
    // Fetched now, so the first press sounds at once; the offline copy
    // comes after them, and finds them in the browser's cache.
    const sounds = ['click.wav', 'roar.wav'].map(name => sound.fetched(name).catch(() => {}));
    Promise.all(sounds).then(keepOffline).then(() => {
      // On a visit after the first, the offline copy also keeps the tools.
      if (offline && offline.controller)
        offline.controller.postMessage({ keep: 'tools' });
    });
  }, error => {
    say('Quillovar could not start: ' + errorText(error));
  });
})();
