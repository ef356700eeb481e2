// Bytes in and out of the module: the core (quillovar.js, instantiated by
// the page's head) and the tools (quillovar-tools.js, loaded when a file is
// picked).

const decoder = new TextDecoder('windows-1252');
let core = null; // the module, once instantiated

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
// The build names them after their contents, so that a page open across
// an update never runs the tools of another build.
const TOOLS = 'quillovar-tools.js';
let toolsLoading = null;
function loadTools() {
  if (!toolsLoading) {
    toolsLoading = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = TOOLS;
      script.onload = () => resolve(createQuillovarTools());
      script.onerror = () => reject(new Error(`${TOOLS} could not be loaded`));
      document.head.append(script);
    });
    toolsLoading.catch(() => { toolsLoading = null; });
  }
  return toolsLoading;
}

function output(pointer) {
  return text(pointer, core._qv_output_length());
}

// What `quillovar check NAME` prints for the input bytes, folds and counts
// included.  The core writes every line; the page puts the name before the
// findings'.  The check reads a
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
  const findings = tools._qv_report_findings();
  for (let i = 0; i < findings; ++i)
    report += name + text(tools._qv_finding_text(i), tools._qv_finding_length(i), tools) + '\n';
  return report + text(tools._qv_report_end(), tools._qv_report_end_length(), tools);
}
