// The click and the roar, played through an audio context once the browser
// lets the page start one.

const STARTING_MS = 5000; // the longest wait for the audio device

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
