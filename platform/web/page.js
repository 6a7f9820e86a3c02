// The page: the program's dialog as a terminal shows it, one answer box,
// and the form laid out for paper and printed through the browser.
(function () {
  'use strict';
  const columns = 80;
  const pageLines = 66;
  const sheetWidthIn = 7.2;
  const lineIn = 14 / 96;  // 14 CSS pixels, as the style sheet has it

  const $ = (id) => document.getElementById(id);
  const transcript = $('transcript');
  const answerForm = $('answer-form');
  let answer = $('answer');  // made anew for a hint, see io's read
  const status = $('status');
  const printButton = $('print');
  const againButton = $('again');
  const sendButton = $('send');
  const formArea = $('form');
  const yesButton = $('yes');
  const noButton = $('no');
  const choices = $('choices');
  const hint = $('hint');
  const asked = $('q');
  const said = $('said');
  const endButtons = $('end');

  const latin1 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 4096)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return s;
  };
  // What is typed reaches the program as a terminal sends it: UTF-8.
  const encoder = new TextEncoder();
  const now = () => performance.now();

  // Answers sent before this script ran, kept by the page's loader.
  const early = window.qdxEarly || [];
  answerForm.onsubmit = null;

  // The first screen, put in the page when it was built: until the
  // program has written it, its writes are checked against it instead of
  // shown; should they differ, what the program wrote is shown instead.
  let firstScreen = transcript.textContent;
  let firstWritten = '';

  // Output is only ever appended: a new text node for each piece, inside
  // the line's own span when the line is a table line (one that starts with
  // a space, as the summary's do). Nothing shown is read or laid out
  // again, but a table line once it has ended; what the buyer must see is
  // brought into view once a frame, not once a write.
  let lineOpen = false;   // the last piece shown did not end its line
  let tableLine = null;   // the span of the table line being shown
  let lineStart = null;   // the first piece of the last line shown
  let scrollWanted = false;
  // A long dialog is shown in blocks of lines, so that a new line is laid
  // out with the few lines of its block, not with every line before it.
  let block = transcript;
  let blockLines = 0;
  // What a screen reader is told, apart from the log (which is not read as
  // it grows: a browser may give its whole text as new at each line): the
  // lines shown since the program last waited, each as it is said, told
  // when it waits again; the answer as typed, not its question again.
  let heard = [];
  let lineText = '';
  let questionSaid = false;  // the focus came with the question as its name
  let started = false;
  const firstQuestion = asked.textContent;

  const span = (className, text) => {
    const s = document.createElement('span');
    s.className = className;
    if (text !== undefined) s.textContent = text;
    return s;
  };
  const unread = (s) => {
    s.setAttribute('aria-hidden', 'true');
    return s;
  };

  // A table line that has ended, in parts: its label, the dot leader and
  // spaces, the amount (from the "$" that follows three spaces) and what
  // follows it. They keep the line's every character; the style sheet shows
  // them as the terminal does where its lines fit, and else the label on
  // the left, wrapping, and the amount on the right, in a column of
  // amounts. A reader is given the line as one text, as it is said
  // ("Subtotal: $134.00"); rules and leaders are not read.
  function layOutTableLine(line) {
    const text = line.textContent;
    const at = text.lastIndexOf('   $');
    if (/^ *-+\n$/.test(text)) {
      line.className = 'rule';
      unread(line);
    }
    if (at < 0) return;
    const [, words, leader] = /^(.*?)(\.* *)$/.exec(text.slice(0, at + 3));
    const [, amount, rest] = /^(\$ *\S*)([^]*)$/.exec(text.slice(at + 3));
    const label = words.trim().replace(/ +/g, ' ');
    // A price in the label ("@ $ 8") wraps as a whole.
    const shown = unread(span('l'));
    words.split(/(\$ *\S+)/).forEach((part, i) =>
      shown.appendChild(i % 2 ? span('m', part) : document.createTextNode(part)));
    const note = rest.trim().replace(/^\((.*)\)$/, '$1');
    line.className = 'row';
    line.dataset.say = label + (/:$/.test(label) ? ' ' : ': ') + amount.replace(/ /g, '') +
      (note ? ', ' + note : '');
    line.textContent = '';
    const money = unread(span('a', amount));
    money.appendChild(span('n', rest));
    line.append(shown, unread(span('d', leader)), money);
  }

  function append(text, className) {
    if (text === '') return;
    if (!lineOpen) {
      tableLine = null;
      if (++blockLines > 99) {
        block = transcript.appendChild(document.createElement('div'));
        blockLines = 0;
      }
      if (text[0] === ' ' && !className) {
        tableLine = span('');
        // The table's lines, together.
        let table = block.lastChild;
        if (!table || table.className !== 'summary') block.appendChild(table = span('summary'));
        table.appendChild(tableLine);
      }
    }
    const piece = (tableLine || block).appendChild(className ? span(className, text)
      : document.createTextNode(text));
    if (!lineOpen) lineStart = tableLine || piece;
    lineOpen = text[text.length - 1] !== '\n';
    lineText += text;
    if (lineOpen) return;
    if (tableLine) layOutTableLine(tableLine);
    const line = tableLine ? tableLine.dataset.say : lineText.trim();
    lineText = '';
    if (line) heard.push(line);
  }

  // The lines are told at once, a new paragraph in the live region, each
  // line a sentence of its own: a reader keeps only the last of several
  // changes to one region made together, and says several regions
  // changed together in any order. Of a long paste, the last lines.
  function tell(lines) {
    if (!lines.length) return;
    const told = document.createElement('p');
    told.textContent = lines.slice(-24).map((l) => (/[.:?!]$/.test(l) ? l : l + '.')).join('\n');
    said.replaceChildren(told);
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
      block = transcript;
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
    revealLater();
  }

  // The question being asked: the dialog's last line, from where it began
  // (in the first screen, after its last line end).
  function questionTop() {
    const range = document.createRange();
    range.selectNodeContents(transcript);
    const first = transcript.firstChild;
    if (lineStart && lineStart.isConnected) range.setStartBefore(lineStart);
    else if (first && first.nodeType === 3) range.setStart(first, first.data.lastIndexOf('\n') + 1);
    const box = range.getBoundingClientRect();
    return box.height ? box.top : answer.getBoundingClientRect().top;
  }

  // What is left of the screen beside an on-screen keyboard or a zoom (the
  // visual viewport), in the page's client coordinates.
  function view() {
    const v = window.visualViewport;
    const top = v ? v.offsetTop : 0;
    return [top, top + (v ? v.height : innerHeight)];
  }

  // Scrolls the least that shows everything from `top` down to `bottom`;
  // where it does not all fit, `top` goes to the top, and as much as fits
  // below it is seen.
  function reveal(top, bottom) {
    const [viewTop, viewBottom] = view();
    let by = Math.max(0, bottom - viewBottom);
    if (top - by < viewTop) by = top - viewTop;
    if (Math.abs(by) >= 1) window.scrollBy(0, by);
  }

  // What the buyer needs in view: while a question waits, the question,
  // the hint of an answer not taken and the box together (the style sheet
  // puts them in that order, and keeps them small enough to fit), with the
  // buttons below where they fit; at the end, what it says and its
  // buttons. While the program writes (a long paste), the page stays at
  // its foot, as a terminal does: the buttons stand still as the dialog
  // grows above them.
  function revealNow() {
    scrollWanted = false;
    const under = endButtons.getBoundingClientRect().bottom;
    if (run && run.over) {
      reveal(status.getBoundingClientRect().top, under);
    } else if (run && run.wake) {
      reveal(questionTop(), under);
    } else {
      window.scrollBy(0, under - view()[1]);
    }
  }
  function revealLater() {
    if (scrollWanted) return;
    scrollWanted = true;
    requestAnimationFrame(revealNow);
  }
  // An on-screen keyboard coming up, or the phone turned.
  if (window.visualViewport) window.visualViewport.addEventListener('resize', revealLater);

  // ---- One run of the program ---------------------------------------------
  let run = null;

  function newRun() {
    return {
      lines: [],         // the answers sent, from lines[next] on not yet read
      next: 0,
      bytes: encoder.encode(''),  // what is left of the answer being read
      wake: null,        // resolves a read that waits
      form: [],          // what the program printed
      over: false,
      said: '',          // the screen's text since the last answer was read
      lastPrompt: null,  // the prompt the last answer was read after
      slice: 0,          // when the page last had a turn,
      taken: 0,          // and the answers read since
    };
  }

  // The next bytes of the answers sent, at most `count`; null when none has
  // been sent: a page has no end of input, and the program waits for the
  // next answer however long it takes. Each answer is shown, after the
  // prompt it answers, as the program comes to read it: of a paste, no
  // more lines are in the dialog than the program read.
  function take(r, count) {
    if (!r.bytes.length) {
      if (r.next === r.lines.length) {
        r.lines.length = 0;
        r.next = 0;
        return null;
      }
      const line = r.lines[r.next];
      r.lines[r.next++] = undefined;
      ++r.taken;
      show(line + '\n');
      r.bytes = encoder.encode(line + '\r\n');
    }
    const part = r.bytes.subarray(0, count);
    r.bytes = r.bytes.subarray(part.length);
    return part;
  }

  // The question that waits, from the prompt the program wrote: a choice
  // in brackets with a "/" ("(Y/N)") asks for a letter, one with a "-"
  // ("(1-999)") for a number. A prompt written again after an answer was
  // read means the answer was not taken: the hint says so, and says it
  // again, as a new text, at each answer not taken. True when it does.
  function question(r) {
    const prompt = r.said.slice(r.said.lastIndexOf('\n') + 1);
    const letters = /\(([^()/]+)\/([^()/]+)\) : $/.exec(prompt);
    const number = /\((\d+)-(\d+)\) : $/.exec(prompt);
    const refused = prompt !== '' && prompt === r.lastPrompt;
    r.lastPrompt = prompt;
    r.said = '';
    asked.textContent = prompt.replace(/ *: $/, '');
    choices.hidden = !letters;
    answer.inputMode = number ? 'numeric' : 'text';
    hint.textContent = '';
    if (letters) {
      yesButton.dataset.answer = letters[1];
      noButton.dataset.answer = letters[2];
    }
    if (refused && (letters || number))
      hint.textContent = 'Not taken: ' + (letters
        ? letters[1] + ' for yes or ' + letters[2] + ' for no.'
        : 'a whole number from ' + number[1] + ' to ' + number[2] + '.');
    answer.setAttribute('aria-invalid', hint.textContent !== '');
    return hint.textContent !== '';
  }

  const io = (r) => ({
    read(count) {
      // A long paste is read a slice at a time, of a few lines and a few
      // milliseconds: the page has its turn between them, lays out no
      // more than those lines, and stays responsive.
      if (r.next < r.lines.length && !r.bytes.length && (now() - r.slice > 15 || r.taken > 200)) {
        // A run given up by "Start again" meanwhile (the only other way
        // it goes on is an answer sent to it) waits for ever, and is let go.
        return new Promise((resolve) => setTimeout(() => {
          if (r !== run) return;
          r.slice = now();
          r.taken = 0;
          resolve(take(r, count));
        }));
      }
      const got = take(r, count);
      if (got !== null) return got;
      // The box's name is the question and its description the hint, said
      // as the focus comes to it; they are told with the lines unless the
      // focus comes to the box now. A hint comes in a new box, and the
      // focus comes to it: a description changed in the focused box is
      // said as it changes by some browsers and not by others, and a
      // focused box taken away leaves a reader where it lands, often
      // without a word. The new box is put in beside the old one, out of
      // sight, and given the focus a frame later (a box made and focused
      // at once is said again for each event of the old one's blur); the
      // old one goes, out of sight, once the reader has followed the focus.
      const hinted = question(r);
      let swapping = false;
      if (document.activeElement === answer) {
        if (hinted) {
          // The old box is not described by the hint: a browser would say
          // that its description changed.
          const old = answer;
          const fresh = old.cloneNode();
          old.removeAttribute('aria-describedby');
          fresh.removeAttribute('id');
          fresh.className = 'spare';
          old.before(fresh);
          nextFrame().then(() => {
            if (r !== run || answer !== old) return fresh.remove();
            old.removeAttribute('id');
            old.className = 'spare';
            fresh.id = 'answer';
            fresh.className = '';
            // What the box held (of a paste, what followed its last line
            // end), and where the caret was in it.
            fresh.value = old.value;
            answer = fresh;
            fresh.focus({ preventScroll: true });
            fresh.setSelectionRange(old.selectionStart, old.selectionEnd);
            // The old box goes once a reader has been told of the focus's
            // move: a browser tells it as it draws its next frames, on a
            // busy machine later than any fixed time, and a reader told of
            // the old box's going first follows the focus without a word.
            // Not before 100 ms. The page says it waits once it has gone.
            const drawn = nextFrame().then(nextFrame);
            Promise.all([drawn, new Promise((resolve) => setTimeout(resolve, 100))]).then(() => {
              old.remove();
              if (r.wake) answerForm.dataset.waiting = 'yes';
            });
          });
          swapping = true;
          questionSaid = true;
        }
        if (!questionSaid && lineText.trim()) heard.push(lineText.trim());
      }
      lineText = '';
      questionSaid = false;
      tell(heard);
      heard = [];
      answer.disabled = false;
      answer.focus({ preventScroll: true });
      if (!swapping) answerForm.dataset.waiting = 'yes';
      revealLater();
      if (performance.getEntriesByName('qdx-first-prompt').length === 0) {
        performance.mark('qdx-first-prompt');
        requestAnimationFrame(() => performance.mark('qdx-first-prompt-shown'));
      }
      return new Promise((resolve) => {
        r.wake = () => {
          r.slice = now();
          r.taken = 0;
          resolve(take(r, count));
        };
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

  // Answers, each a line as a terminal sends it when Enter is pressed. They
  // are read in turn, the program waiting or not.
  function send(lines) {
    const r = run;
    if (!r || r.over) return;
    for (const line of lines) r.lines.push(line);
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
    const again = ' Start again for a new order.';
    if (code === 0 && r.form.length !== 0)
      return 'Your order form is ready to print, or to save as a PDF. Mail it with your ' +
        'payment as the form says.';
    if (code === 0) return 'No order form was printed.' + again;
    if (code === 1) return 'The order was not finished.' + again;
    return 'The order form could not be printed. Start again to try once more.';
  }

  // The end of the dialog: the box closed, nothing more taken.
  function close(r) {
    r.over = true;
    answer.disabled = true;
    sendButton.hidden = true;
    choices.hidden = true;
    hint.textContent = asked.textContent = '';
    answer.removeAttribute('aria-invalid');
  }

  // After the browser has drawn a frame, and told a reader what changed.
  const nextFrame = () =>
    new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

  async function start() {
    const r = newRun();
    // The first run finds its first screen in the page already, and what
    // was typed before it began.
    block = transcript;
    if (run !== null) {
      transcript.textContent = '';
      lineOpen = false;
      lineStart = null;
      firstScreen = '';
      answer.value = '';
    }
    run = r;
    heard = [];
    lineText = '';
    r.lines = early.splice(0);
    r.slice = now();
    tableLine = null;
    formArea.textContent = '';
    status.textContent = '';
    delete status.dataset.exitCode;
    status.hidden = true;
    printButton.hidden = true;
    // Start again is there all through the order.
    againButton.hidden = answer.disabled = sendButton.hidden = answerForm.hidden = false;
    delete answerForm.dataset.waiting;
    // Started again: the focus is in the box, named by the first question
    // (a reader says it as the focus comes; the dialog does not tell it
    // again).
    if (started) {
      asked.textContent = firstQuestion;
      answer.focus({ preventScroll: true });
    }
    questionSaid = started;
    started = true;
    if (compiled === null) {
      try {
        // The module is in the page gzipped, as base64. The first screen
        // is in the page already, so the time it takes to inflate and
        // compile is not seen.
        const raw = atob($('module').content.textContent);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
        const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        const made = await WebAssembly.compile(await new Response(inflated).arrayBuffer());
        compiled = compiled || made;
        if (r !== run) return;
      } catch (e) {
        // A browser without what the page needs: it is told so in plain
        // words, with the other ways to order, as without JavaScript.
        close(r);
        answerForm.hidden = transcript.hidden = againButton.hidden = true;
        status.hidden = false;
        status.innerHTML = 'This browser cannot run this page.' +
          document.querySelector('noscript').textContent.replace(/<p>[^.]*\.|<\/p>/g, '');
        status.dataset.exitCode = 'none';
        return;
      }
    }
    let code;
    try {
      code = await qdxRun(compiled, io(r));
    } catch (e) {
      code = -1;
      show('The program failed: ' + e + '\n', 'err');
    }
    if (r !== run) return;
    // The end is said where the buyer is, before anything else: the
    // outcome is the name of what has the focus, and the box goes as the
    // focus leaves it (a box left after the focus has gone is read again).
    // It goes from inside a group that stays, the outcome outside it: a
    // reader that learns of the box's going before the focus's move looks
    // for where to be in what held the box, finds nothing there to say,
    // and says the outcome as the focus comes to it. The print button is
    // the next stop, and nothing is started again by one more Enter.
    close(r);
    answerForm.hidden = true;
    heard = [];
    status.textContent = ended(r, code);
    status.hidden = false;
    printButton.hidden = r.form.length === 0;
    status.focus({ preventScroll: true });
    status.dataset.exitCode = String(code);
    if (r.form.length !== 0) {
      layOutForm(r);
      // The buyer asked for the form to be printed.
      window.print();
    }
    revealLater();
  }

  // Enter and Send send what the box shows.
  answerForm.addEventListener('submit', (event) => {
    event.preventDefault();
    if (answer.disabled) return;
    const text = answer.value;
    answer.value = '';
    send([text]);
  });

  // A pasted text of several lines is several answers: each whole line is
  // sent, what follows the last line end stays in the box. Heard on the
  // form, which holds every box there will be.
  answerForm.addEventListener('paste', (event) => {
    const pasted = (event.clipboardData || window.clipboardData).getData('text');
    if (!/[\r\n]/.test(pasted)) return;
    event.preventDefault();
    const start = answer.selectionStart ?? answer.value.length;
    const end = answer.selectionEnd ?? answer.value.length;
    const lines = (answer.value.slice(0, start) + pasted + answer.value.slice(end))
      .split(/\r\n|\n|\r/);
    answer.value = lines.pop();
    send(lines);
  });

  // Every key is the browser's: Ctrl-Z its undo, Ctrl-D its bookmark. A
  // page has no end of input to type.

  // Yes and No answer the letters in the question's brackets, as if typed.
  for (const button of [yesButton, noButton])
    button.addEventListener('click', () => send([button.dataset.answer]));

  printButton.addEventListener('click', () => window.print());
  // During the order too: the answers so far are dropped, and a new order
  // starts at its first question.
  againButton.addEventListener('click', () => start());

  // The page has been painted, with its first screen, before this runs.
  start();
})();
