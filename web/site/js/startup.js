// Start-up: the module, the seed or the reference of the address, the list,
// and the first surge, which the commands wait for.

const buttons = ['surge', 'dweomer', 'copy', 'own-list', 'shipped-list', 'new-run'].map($);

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
  // reference (?r= or #r=) brings its own seed.
  const query = new URLSearchParams(location.search);
  const reference = addressReference();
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
  chooseRules();

  // The start address, with neither a reference nor a seed, continues the
  // last run kept in the browser at its last sheet.
  const state = history.state;
  const last = reference === null && !query.has('seed') && !query.has('dweomer') ? keptRuns()[0] : undefined;
  if (reference !== null) {
    const whole = state && typeof state.run === 'string' ? state.run : null;
    await enqueue(() => openLink(reference, { whole, id: runOf(whole || reference, state) }));
  } else if (!last || !await enqueue(() => openLink(last.reference, { id: last.id, then: 'A new run begins.' }))) {
    // ?dweomer opens with the Dweomer check, as `roll --dweomer` begins.
    const opening = query.has('dweomer');
    await enqueue(() => roll(opening));
  }
  showRuns();
  // A link of the fragment form followed on the page itself loads nothing:
  // the page opens its reference.
  window.addEventListener('hashchange', () => {
    const linked = addressReference();
    if (linked !== null && linked !== referenceOf(run.shown))
      enqueue(() => openLink(linked, { id: runOf(linked, null) }));
  });
  performance.mark('quillovar-first-surge');
  buttons.forEach(button => { button.disabled = false; });
  showSteps();
}
