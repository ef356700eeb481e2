// The click and the roar, played through an audio context once the browser
// lets the page start one.  The context is made only while Sound is on,
// and never inside a press: making one opens the audio device, which can
// take a browser half a second or more, and a press must show its sheet at
// once.  It is made at the first sign of the user (a pointer that moves, a
// touch, a key), after the frame that answers it, and a press only asks it
// to run; a page that nobody uses opens no audio device.

const STARTING_MS = 3500; // the longest wait for the audio device
// A click that would sound later than this after its press is left out:
// it would no longer tell of the press.
const LATE_MS = { 'click.wav': 150 };

const sound = (() => {
  let context = null;
  let making = null;   // the context to be made after the next paint
  let roarWanted = false;
  const files = new Map();
  const buffers = new Map();

  // Makes the context after the next paint, so that whatever shows the
  // page's answer to an event comes first; then decodes the sounds, so
  // that no cue waits for them.
  function make() {
    if (context || making || !settings.sound)
      return making;
    making = new Promise(resolve => afterPaint(() => {
      making = null;
      if (settings.sound) {
        try {
          context = new AudioContext();
        } catch (error) {
          context = null;
        }
      }
      if (context)
        for (const name of roarWanted ? ['click.wav', 'roar.wav'] : ['click.wav'])
          load(name).catch(() => {});
      resolve();
    }));
    return making;
  }

  // Runs `task` once the next frame is painted, or soon in any case: a
  // hidden tab paints no frame.
  function afterPaint(task) {
    let done = false;
    const run = () => {
      if (!done) {
        done = true;
        task();
      }
    };
    requestAnimationFrame(() => setTimeout(run, 0));
    setTimeout(run, 100);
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

  // The decoded sound, for the context there is.
  function load(name) {
    if (!buffers.has(name)) {
      const buffer = fetched(name).then(data => context.decodeAudioData(data.slice(0)));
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

  // The context, made once the user first shows up.
  const SIGNS = ['pointermove', 'pointerdown', 'touchstart', 'keydown', 'scroll'];
  let armed = false;
  function prepare() {
    if (armed)
      return;
    armed = true;
    const used = () => {
      SIGNS.forEach(type => window.removeEventListener(type, used, true));
      make();
    };
    SIGNS.forEach(type => window.addEventListener(type, used, { capture: true, passive: true }));
  }

  // Gets sound ready once the browser lets it play, while Sound is on: the
  // context, made outside any press, and the roar's file too (not before:
  // it is the largest file of the page, and many visits never hear it).
  function possible() {
    if (!settings.sound || !allowed())
      return;
    if (!roarWanted) {
      roarWanted = true;
      if (context)
        load('roar.wav').catch(() => {});
      else
        fetched('roar.wav').catch(() => {});
    }
    make();
  }

  // In a press or a key: the browser now lets a waiting context run.
  function unlock() {
    possible();
    if (context && context.state === 'suspended')
      context.resume().catch(() => {});
  }

  // Resolves once the context runs, made now if need be (a browser may let
  // a page play sound before a press: only a context can tell).  An audio
  // context may take a second or two to start (Firefox's does), so the
  // page waits for it; it gives up at once where no sound is allowed, or
  // after STARTING_MS, when the device never comes.
  async function running() {
    if (!context)
      await make();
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
  // sound play (no press yet, or no audio at all) it ends at once, and a
  // click that would come too late is left out.
  async function play(name) {
    if (!settings.sound)
      return;
    const latest = performance.now() + (LATE_MS[name] ?? Infinity);
    if (!await running())
      return;
    let buffer;
    try {
      buffer = await load(name);
    } catch (error) {
      return;
    }
    if (performance.now() > latest || !context || context.state !== 'running')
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

  // Sound turned off: the context goes, and the audio device with it.
  function close() {
    if (!context)
      return;
    const closing = context;
    context = null;
    buffers.clear();
    closing.close().catch(() => {});
  }

  return { prepare, possible, unlock, fetched, play, close };
})();
