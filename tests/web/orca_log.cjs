// What Orca says, read from its debug log (Orca started with --debug-file).
//   const { utterances, wholeEntries } = require('./orca_log.cjs');
'use strict';

// Each utterance in LOG, in order. An entry of the log starts a line with
// its time; its text's own line ends go on indented by 18 spaces. After
// the utterance's closing quote Orca writes the voice's name, if not the
// default, then the voice: a set of settings, a list of them, or None. An
// utterance is never read on into the next entry, and one in a form not
// read here is an error, not a silence.
function utterances(log) {
  const said = [];
  const start = /^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '/gm;
  const rest = /((?:[^\n]|\n {18})*?)'(?: voice=\w+)? ?(?:None|\{[^\n]*\}|\[[^\n]*\])? *(?:\n|$)/y;
  for (const m of log.matchAll(start)) {
    rest.lastIndex = m.index + m[0].length;
    const r = rest.exec(log);
    if (!r) {
      throw new Error('an utterance in a form not read: ' +
        log.slice(m.index, log.indexOf('\n', m.index) >>> 0));
    }
    if (r[1].trim() !== '') said.push(r[1].replace(/\n {18}/g, '\n'));
  }
  return said;
}

// How much of LOG is whole entries: Orca writes an entry's line end apart
// from its text, so the log can end inside an entry, and what is heard
// next starts where that entry does.
function wholeEntries(log) {
  if (log.endsWith('\n')) return log.length;
  let end = 0;
  for (const m of log.matchAll(/\n(?! {18})/g)) end = m.index + 1;
  return end;
}

module.exports = { utterances, wholeEntries };
