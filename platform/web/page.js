// The page: the program's dialog as a terminal shows it, one answer box,
// and the form laid out for paper and printed through the browser.
(function () {
  'use strict';
  const columns = 80;
  const pageLines = 66;
  const sheetWidthIn = 7.2;
  const lineIn = 14 / 96;  // 14 CSS pixels, as the style sheet has it

  const transcript = document.getElementById('transcript');
  const answerForm = document.getElementById('answer-form');
  const answer = document.getElementById('answer');
  const status = document.getElementById('status');
  const printButton = document.getElementById('print');
  const againButton = document.getElementById('again');
  const formArea = document.getElementById('form');
  const yesButton = document.getElementById('yes');
  const noButton = document.getElementById('no');
  const choices = document.getElementById('choices');
  const hint = document.getElementById('hint');

  const latin1 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 4096)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return s;
  };
  // What is typed reaches the program as a terminal sends it: UTF-8.
  const encoder = new TextEncoder();
  const bytesOf = (text) => encoder.encode(text);

  // The first screen, put in the page when it was built: until the
  // program has written it, its writes are checked against it instead of
  // shown; should they differ, what the program wrote is shown instead.
  let firstScreen = transcript.textContent;
  let firstWritten = '';

  // Output is only ever appended: a new text node for each piece, inside
  // the line's own span when the line is a table line (one that starts with
  // a space, as the summary's do), which is laid out unwrapped. Nothing
  // shown is read or laid out again, and the answer box is brought into
  // view once a frame, not once a write.
  let lineOpen = false;   // the last piece shown did not end its line
  let tableLine = null;   // the span of the table line being shown
  let scrollWanted = false;

  function append(text, className) {
    if (text === '') return;
    if (!lineOpen) tableLine = text[0] === ' ' && !className ? document.createElement('span') : null;
    if (tableLine !== null && !tableLine.parentNode) {
      tableLine.className = 'table';
      transcript.appendChild(tableLine);
    }
    let node;
    if (className) {
      node = document.createElement('span');
      node.className = className;
      node.textContent = text;
    } else {
      node = document.createTextNode(text);
    }
    (tableLine || transcript).appendChild(node);
    lineOpen = text[text.length - 1] !== '\n';
  }

  function show(text, className) {
    if (firstScreen !== '') {
      if (!className && firstScreen.startsWith(text)) {
        firstScreen = firstScreen.slice(text.length);
        firstWritten += text;
        lineOpen = text !== '' ? text[text.length - 1] !== '\n' : lineOpen;
        if (firstScreen === '') transcript.dataset.firstScreen = 'built';
        return;
      }
      transcript.dataset.firstScreen = 'rewritten';
      firstScreen = '';
      transcript.textContent = '';
      lineOpen = false;
      show(firstWritten);
    }
    let at = 0;
    while (at < text.length) {
      const end = text.indexOf('\n', at);
      const stop = end < 0 ? text.length : end + 1;
      append(text.slice(at, stop), className);
      at = stop;
    }
    if (!scrollWanted) {
      scrollWanted = true;
      requestAnimationFrame(() => {
        scrollWanted = false;
        answerForm.scrollIntoView({ block: 'nearest' });
      });
    }
  }

  // ---- One run of the program ---------------------------------------------
  let run = null;

  function newRun() {
    return {
      input: [],         // bytes typed, from input[next] on not yet read
      next: 0,
      ended: false,      // the buyer ended the input
      wake: null,        // resolves a read that waits
      form: [],          // what the program printed
      over: false,
      said: '',          // the screen's text since the last answer was read
      lastPrompt: null,  // the prompt the last answer was read after
    };
  }

  // The next bytes typed, at most `count`. A queue read from its front by
  // an index, so that a paste of many lines costs each line the same.
  function take(r, count) {
    if (r.next === r.input.length) {
      r.input.length = 0;
      r.next = 0;
      return r.ended ? new Uint8Array(0) : null;
    }
    const first = r.input[r.next];
    if (first.length <= count) {
      r.input[r.next++] = null;
      return first;
    }
    r.input[r.next] = first.subarray(count);
    return first.subarray(0, count);
  }

  // The question that waits, from the prompt the program wrote: a choice
  // in brackets with a "/" ("(Y/N)") asks for a letter, one with a "-"
  // ("(1-999)") for a number. A prompt written again after an answer was
  // read means the answer was not taken.
  function question(r) {
    const prompt = r.said.slice(r.said.lastIndexOf('\n') + 1);
    const letters = /\(([^()/]+)\/([^()/]+)\) : $/.exec(prompt);
    const number = /\((\d+)-(\d+)\) : $/.exec(prompt);
    const refused = prompt !== '' && prompt === r.lastPrompt;
    r.lastPrompt = prompt;
    r.said = '';
    if (letters) {
      answer.inputMode = 'text';
      choices.hidden = false;
      yesButton.dataset.answer = letters[1];
      noButton.dataset.answer = letters[2];
      hint.textContent = refused ? 'That answer was not taken. (' + letters[1] + '/' +
        letters[2] + '): answer ' + letters[1] + ' for yes or ' + letters[2] + ' for no.' : '';
    } else {
      answer.inputMode = number ? 'numeric' : 'text';
      choices.hidden = true;
      hint.textContent = refused && number ? 'That answer was not taken. (' + number[1] + '-' +
        number[2] + '): a whole number from ' + number[1] + ' to ' + number[2] + '.' : '';
    }
  }

  const io = (r) => ({
    read(count) {
      const now = take(r, count);
      if (now !== null) return now;
      question(r);
      answer.disabled = false;
      answer.focus();
      answerForm.dataset.waiting = 'yes';
      if (performance.getEntriesByName('qdx-first-prompt').length === 0) {
        performance.mark('qdx-first-prompt');
        requestAnimationFrame(() => performance.mark('qdx-first-prompt-shown'));
      }
      return new Promise((resolve) => {
        r.wake = () => resolve(take(r, count));
      });
    },
    write(channel, bytes) {
      if (channel === 4) {
        r.form.push(bytes);
        return;
      }
      const text = latin1(bytes).replace(/\r\n/g, '\n');
      if (channel === 1) r.said += text;
      show(text, channel === 2 ? 'err' : null);
    },
  });

  // A line, as a terminal sends it when Enter is pressed; with Ctrl-D, what
  // is in the box without a line end.
  function send(r, text, lineEnd = true) {
    if (r.over) return;
    show(lineEnd ? text + '\n' : text);
    r.input.push(bytesOf(lineEnd ? text + '\r\n' : text));
    wake(r);
  }

  function endInput(r) {
    if (r.over) return;
    r.ended = true;
    wake(r);
  }

  function wake(r) {
    const w = r.wake;
    r.wake = null;
    delete answerForm.dataset.waiting;
    if (w) w();
  }

  // ---- The form on paper --------------------------------------------------
  //
  // CR goes back to the first column, LF ends the line, FF ends the page, as
  // on a line printer; a page is started only when something is put on it,
  // so the closing FF leaves no empty sheet.
  function pagesOf(bytes) {
    const pages = [];
    let page = null;
    let row = 0;
    let column = 0;
    const open = () => {
      if (page === null) {
        page = [];
        pages.push(page);
        row = 0;
      }
    };
    for (const b of bytes) {
      if (b === 13) {
        column = 0;
      } else if (b === 10) {
        open();
        if (++row === pageLines) page = null;
      } else if (b === 12) {
        page = null;
        column = 0;
      } else {
        open();
        let line = page[row] || '';
        if (line.length < column) line += ' '.repeat(column - line.length);
        page[row] = line.slice(0, column) + String.fromCharCode(b) + line.slice(column + 1);
        ++column;
      }
    }
    return pages;
  }

  // Fonts differ in their advance: it is measured, the font sized so that
  // 80 characters fill the sheet's width (and no taller than a line), and
  // what is left corrected by letter spacing, so every character stands in
  // its column.
  function fitFont() {
    const family = getComputedStyle(transcript).fontFamily;
    const context = document.createElement('canvas').getContext('2d');
    context.font = '100px ' + family;
    const advance = context.measureText('M'.repeat(columns)).width / columns / 100;
    const cell = sheetWidthIn / columns;
    const size = Math.min(cell / advance, lineIn);
    formArea.style.fontFamily = family;
    formArea.style.fontSize = size + 'in';
    formArea.style.letterSpacing = (cell - advance * size) + 'in';
  }

  function layOutForm(r) {
    let total = 0;
    for (const b of r.form) total += b.length;
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const b of r.form) {
      bytes.set(b, at);
      at += b.length;
    }
    formArea.textContent = '';
    for (const page of pagesOf(bytes)) {
      const sheet = document.createElement('div');
      sheet.className = 'sheet';
      // Down to its last line that holds anything: blank lines at the
      // foot of a sheet print as nothing, and cannot push it over a page
      // when a browser scales the print.
      for (let i = 0; i < page.length; ++i) {
        const line = document.createElement('div');
        line.className = 'line';
        line.textContent = page[i] || '';
        sheet.appendChild(line);
      }
      formArea.appendChild(sheet);
    }
    fitFont();
  }

  // ---- The page -----------------------------------------------------------
  let compiled = null;

  // What the end says to the buyer; the exit code stays in data-exit-code.
  function ended(r, code) {
    if (code === 0 && r.form.length !== 0)
      return 'Your order form is ready to print, or to save as a PDF. Mail it with your ' +
        'payment as the form says.';
    if (code === 0) return 'No order form was printed. Start again for a new order.';
    if (code === 1) return 'The order was not finished. Start again for a new order.';
    return 'The order form could not be printed. Start again to try once more.';
  }

  async function start() {
    const r = newRun();
    // The first run finds its first screen in the page already.
    if (run !== null) {
      transcript.textContent = '';
      lineOpen = false;
      firstScreen = '';
    }
    run = r;
    tableLine = null;
    formArea.textContent = '';
    status.textContent = '';
    delete status.dataset.exitCode;
    hint.textContent = '';
    choices.hidden = true;
    printButton.hidden = true;
    againButton.hidden = true;
    answer.value = '';
    answer.disabled = false;
    let code;
    try {
      if (compiled === null) {
        // The module is in the page gzipped, as base64. The first screen
        // is in the page already, so the time it takes to inflate and
        // compile is not seen.
        const raw = atob(document.getElementById('module').content.textContent);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
        const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        compiled = await WebAssembly.compile(await new Response(inflated).arrayBuffer());
      }
      code = await qdxRun(compiled, io(r));
    } catch (e) {
      code = -1;
      show('The program failed: ' + e + '\n', 'err');
    }
    r.over = true;
    answer.disabled = true;
    choices.hidden = true;
    hint.textContent = '';
    status.dataset.exitCode = String(code);
    status.textContent = ended(r, code);
    againButton.hidden = false;
    if (r.form.length !== 0) {
      layOutForm(r);
      printButton.hidden = false;
      // The buyer asked for the form to be printed.
      window.print();
    }
    // The end is said where the buyer is; the print button is the next
    // stop, and nothing is started again by one more Enter.
    status.focus();
  }

  answerForm.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!run || answer.disabled) return;
    const text = answer.value;
    answer.value = '';
    send(run, text);
  });

  // A pasted text of several lines is several answers: each whole line is
  // sent, what follows the last line end stays in the box.
  answer.addEventListener('paste', (event) => {
    const pasted = (event.clipboardData || window.clipboardData).getData('text');
    if (!/[\r\n]/.test(pasted) || !run) return;
    event.preventDefault();
    const start = answer.selectionStart ?? answer.value.length;
    const end = answer.selectionEnd ?? answer.value.length;
    const text = answer.value.slice(0, start) + pasted + answer.value.slice(end);
    const lines = text.split(/\r\n|\n|\r/);
    answer.value = lines.pop();
    for (const line of lines) send(run, line);
  });

  // Ctrl-D or Ctrl-Z ends the input in an empty box, as at a terminal; with
  // text in the box it sends that text without a line end.
  answer.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    if (event.ctrlKey && !event.altKey && (key === 'd' || key === 'z')) {
      event.preventDefault();
      if (!run || answer.disabled) return;
      if (answer.value === '') {
        endInput(run);
      } else {
        const text = answer.value;
        answer.value = '';
        send(run, text, false);
      }
    }
  });

  // Yes and No answer the letters in the question's brackets, as if typed.
  for (const button of [yesButton, noButton]) {
    button.addEventListener('click', () => {
      if (run && !answer.disabled) send(run, button.dataset.answer);
    });
  }

  printButton.addEventListener('click', () => window.print());
  againButton.addEventListener('click', () => start());

  // The page has been painted, with its first screen, before this runs.
  start();
})();
