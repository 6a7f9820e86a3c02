// The page: the program's dialog as a terminal shows it, one answer box,
// and the form laid out for paper and printed through the browser.
(function () {
  'use strict';
  const wasm = '@QDX_WASM@';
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

  const latin1 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 4096)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return s;
  };
  const bytesOf = (text) => {
    const b = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) b[i] = text.charCodeAt(i) & 0xff;
    return b;
  };

  function show(text, className) {
    const last = transcript.lastChild;
    if (!className && last && last.nodeType === Node.TEXT_NODE) {
      last.appendData(text);
    } else if (className) {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = text;
      transcript.appendChild(span);
    } else {
      transcript.appendChild(document.createTextNode(text));
    }
    transcript.scrollIntoView({ block: 'end' });
  }

  // ---- One run of the program ---------------------------------------------
  let run = null;

  function newRun() {
    return {
      input: [],         // bytes typed and not yet read
      ended: false,      // the buyer ended the input
      wake: null,        // resolves a read that waits
      form: [],          // what the program printed
      over: false,
    };
  }

  function take(r, count) {
    if (r.input.length === 0) return r.ended ? new Uint8Array(0) : null;
    const first = r.input[0];
    if (first.length <= count) {
      r.input.shift();
      return first;
    }
    r.input[0] = first.subarray(count);
    return first.subarray(0, count);
  }

  const io = (r) => ({
    read(count) {
      const now = take(r, count);
      if (now !== null) return now;
      answer.disabled = false;
      answer.focus();
      answerForm.dataset.waiting = 'yes';
      if (performance.getEntriesByName('qdx-first-prompt').length === 0)
        performance.mark('qdx-first-prompt');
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
      show(text, channel === 2 ? 'err' : null);
    },
  });

  function send(r, text) {
    if (r.over) return;
    show(text + '\n');
    r.input.push(bytesOf(text + '\r\n'));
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

  async function start() {
    const r = newRun();
    run = r;
    transcript.textContent = '';
    formArea.textContent = '';
    status.textContent = '';
    printButton.hidden = true;
    againButton.hidden = true;
    answer.value = '';
    answer.disabled = false;
    answer.focus();
    let code;
    try {
      if (compiled === null) {
        const bytes = Uint8Array.from(atob(wasm), (c) => c.charCodeAt(0));
        compiled = await WebAssembly.compile(bytes);
      }
      code = await qdxRun(compiled, io(r));
    } catch (e) {
      code = -1;
      show('The program failed: ' + e + '\n', 'err');
    }
    r.over = true;
    answer.disabled = true;
    status.textContent = 'The program ended with exit code ' + code + '.';
    againButton.hidden = false;
    if (r.form.length !== 0) {
      layOutForm(r);
      printButton.hidden = false;
      // The buyer asked for the form to be printed.
      window.print();
    }
    againButton.focus();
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

  // Ctrl-D or Ctrl-Z in an empty box ends the input, as at a terminal.
  answer.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    if (event.ctrlKey && !event.altKey && (key === 'd' || key === 'z') && answer.value === '') {
      event.preventDefault();
      if (run) endInput(run);
    }
  });

  printButton.addEventListener('click', () => window.print());
  againButton.addEventListener('click', () => start());

  start();
})();
