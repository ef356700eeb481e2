// What the page tells the user, and the order its commands run in.  The
// first of the page's parts: every other finds the page's elements with $.

const $ = id => document.getElementById(id);
let queue = Promise.resolve();

function say(text) { $('message').textContent = text; }

function announce(text) {
  const region = $('announce');
  region.textContent = '';
  // A fresh text node each time, so a repeated text is announced again.
  requestAnimationFrame(() => { region.textContent = text; });
}

// A new roll leaves behind what the page last told of the commands before
// it, and any text put up for copying; an offer that waits for the user's
// choice (it holds buttons) stays.
function settle() {
  const message = $('message');
  if (!message.querySelector('button'))
    message.textContent = '';
  $('to-copy').hidden = true;
}

function errorText(error) { return error && error.message ? error.message : String(error); }

// Commands run one after another, as in the window: a command pressed
// while a roar plays waits for it.
function enqueue(task) {
  queue = queue.then(task).catch(error => say('Something went wrong: ' + errorText(error)));
  return queue;
}
