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
