// Drives qdx.html in a real browser as a buyer does and reports what the
// page showed; the test that starts it knows what it must show.
//   node browser.cjs ENGINE PAGE STEPS OUT
// ENGINE is chromium, firefox or webkit. The page is served from a static
// server on 127.0.0.1 that notes every request. STEPS holds one step a
// line:
//   type TEXT   waits until the program waits, types TEXT key by key, Enter
//   paste TEXT  waits, then pastes TEXT (\n in it is a line end)
//   ctrl-d      waits, then presses Ctrl-D in the box; OUT/keys.txt gets
//               each key pressed from there, and whether the page took it
//               ("d taken") or left it to the browser ("d left")
//   end         waits for the program to end; writes OUT/transcript-N.txt,
//               OUT/status-N.txt, OUT/exit-N.txt and OUT/prints-N.txt for
//               dialog N
//   pdf ANSWERS saves the print layout of the dialog just ended as
//               OUT/letter.pdf and OUT/a4.pdf (WebKit's driver cannot
//               print: there a WebKitGTK view of the page gets ANSWERS and
//               prints, through webkit_print.py)
//   again       clicks "Start again"
//   narrow      a 390 px wide viewport; OUT/overflow.txt gets how far the
//               page is wider than it (0 when it fits)
//   disk        opens the page from file:// and writes its first screen to
//               OUT/file.txt
//   viewport W H  a W x H viewport (in Chromium a phone's: touch, scale 3)
//   keys TEXT   waits, then types TEXT key by key, without Enter
//   wait        waits until the program waits for an answer
//   click SEL   waits, then clicks the element SEL (#yes, #no)
//   enter       presses Enter wherever the focus is
//   activate SEL  moves the focus to the element SEL and presses Enter there,
//               as from the keyboard: wherever it is on the page
//   look NAME   writes OUT/look-NAME.txt: sizes, focus, the box's keypad and
//               where it is (see probes.look), and what is in view (see
//               layoutProbe)
//   dark        the dark colour scheme (Chromium only)
//   axe NAME    runs axe-core on the page; OUT/axe-NAME.txt lists the rules
//               it found violated (Chromium and Firefox; after dark, only
//               where the dark scheme could be set)
//   paste-lines N ANSWER  waits, pastes N lines of ANSWER, waits again, and
//               writes the milliseconds that took to OUT/paste-N.txt and
//               the longest the page was unresponsive meanwhile (the
//               longest gap between two turns of a timer) to
//               OUT/freeze-N.txt
//   ctrl-z      presses Ctrl-Z in the box (the browser's undo)
//   spacing     the text spacing a reader may set (WCAG 1.4.12): line
//               height 1.5, letter spacing 0.12em, word spacing 0.16em;
//               "spacing off" takes it away again
//   print NAME  saves the print layout of the page as it is as
//               OUT/print-NAME.pdf, on Letter (Chromium and Firefox)
//   hold        opens the page anew, its script and then its module held
//               until a release each (a slow phone, made slower)
//   release     lets the next held one go, once one is held
//   early TEXT  types TEXT key by key, then Enter, without waiting
//   type-only TEXT  types TEXT key by key, without waiting, without Enter
//   without NAME  opens the page anew in a browser without NAME
//               (DecompressionStream or WebAssembly), waits until it has
//               said so and writes OUT/without-NAME.txt: what it shows
//   ax NAME     Chromium's accessibility tree, OUT/ax-NAME.txt: a line for
//               each node that is not ignored, role, name, description and
//               properties, with the id of its element where it has one
// At the end OUT/requests.txt lists the paths the server was asked for and
// OUT/errors.txt what the page logged as errors.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const [engine, pagePath, stepsPath, outDir] = process.argv.slice(2);
const steps = fs.readFileSync(stepsPath, 'utf8').split('\n').filter((l) => l !== '');
const write = (name, text) => fs.writeFileSync(path.join(outDir, name), String(text));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;

// ---- The static host -------------------------------------------------------
// /qdx.html?without=NAME is the page in a browser without NAME, and
// /qdx.html?hold the page with its script and its module held (see
// `held`): a script put first in the page, allowed by its hash.
const requests = [];
let pageUrl = '';
const held =
  "window.__qdxHeld = []; const frame = window.requestAnimationFrame; let first = true;" +
  "window.requestAnimationFrame = (f) => { if (!first) return frame(f); first = false;" +
  " window.__qdxHeld.push(() => frame(f)); return 0; };" +
  "const compile = WebAssembly.compile; WebAssembly.compile = (b) =>" +
  " new Promise((resolve) => window.__qdxHeld.push(() => resolve(compile(b))));";
function withScript(html, script) {
  const hash = require('crypto').createHash('sha256').update(script).digest('base64');
  return html.replace("script-src ", "script-src 'sha256-" + hash + "' ")
    .replace('<head>', '<head><script>' + script + '</script>');
}
function serve() {
  const html = fs.readFileSync(pagePath, 'utf8');
  const server = http.createServer((req, res) => {
    requests.push(req.url.replace(/\?.*/, ''));
    const [route, query] = req.url.split('?');
    if (route === '/qdx.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      if (query === 'hold') res.end(withScript(html, held));
      else if (query && query.startsWith('without='))
        res.end(withScript(html, 'delete window.' + query.slice(8) + ';'));
      else res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- What the page is asked, the same in every engine ------------------------
// The summary's lines: the smallest text in them, how far the rightmost
// amount reaches, how far apart the amounts' right ends are, how many show
// a dot leader, and how far the dialog is wider than its box (it scrolls
// sideways when it is).
const summaryProbe =
  "const rows = [...document.querySelectorAll('#transcript .row')];" +
  "const amounts = rows.map((r) => r.querySelector('.a').getBoundingClientRect().right);" +
  "const t = document.getElementById('transcript');" +
  "return { rows: rows.length, rowFont: rows.length ? Math.min(...rows.map((r) =>" +
  " Math.min(...[...r.children].map((c) => parseFloat(getComputedStyle(c).fontSize))))) : 0," +
  " amountsRight: rows.length ? Math.max(...amounts) : 0," +
  " amountsApart: rows.length ? Math.max(...amounts) - Math.min(...amounts) : 0," +
  " leaders: rows.filter((r) => r.innerText.includes('..')).length," +
  " logOverflow: t.scrollWidth - t.clientWidth }";
// Where things are against the visual viewport (what an on-screen keyboard
// or a zoom leaves of the screen): the question the dialog ends with (its
// last line), the hint, the box while open, and at the end its buttons,
// each wholly in view or not; how close the nearest two targets are (0
// when they touch or overlap); and how many "$" of the summary stand on
// another line than the amount after them.
const layoutProbe =
  "const v = window.visualViewport || { offsetTop: 0, height: window.innerHeight };" +
  "const inView = (r) => r.top >= v.offsetTop - 1 && r.bottom <= v.offsetTop + v.height + 1;" +
  "const seen = (e) => e.offsetParent !== null;" +
  "const t = document.getElementById('transcript'); const box = document.getElementById('answer');" +
  "const hint = document.getElementById('hint');" +
  "const walker = document.createTreeWalker(t, NodeFilter.SHOW_TEXT); let last = null, at = 0;" +
  "for (let n; (n = walker.nextNode());) { const i = n.data.lastIndexOf('\\n'); if (i >= 0) { last = n; at = i + 1; } }" +
  // The question's text itself, node by node: a range over the whole
  // would give the box of a block the question begins (the page starts one
  // every 100 lines) and the half-leading above its first line with it.
  "const qs = []; { const w = document.createTreeWalker(t, NodeFilter.SHOW_TEXT); let on = !last;" +
  " for (let n; (n = w.nextNode());) { if (n === last) on = true; if (!on) continue;" +
  "  const r = document.createRange(); r.selectNodeContents(n); if (n === last) r.setStart(n, at);" +
  "  qs.push(...[...r.getClientRects()].filter((x) => x.width > 0)); } }" +
  "const qr = qs.length ? { top: Math.min(...qs.map((x) => x.top)), bottom: Math.max(...qs.map((x) => x.bottom))," +
  " height: 1 } : { height: 0 };" +
  "const targets = [...document.querySelectorAll('input, button, a')].filter(seen)" +
  " .map((e) => e.getBoundingClientRect());" +
  "let apart = 1e9; for (let i = 0; i < targets.length; ++i) for (let j = i + 1; j < targets.length; ++j) {" +
  " const a = targets[i], b = targets[j];" +
  " apart = Math.min(apart, Math.max(0, b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom)); }" +
  "let split = 0; for (const n of [...t.querySelectorAll('.row')].flatMap((r) => {" +
  " const w = document.createTreeWalker(r, NodeFilter.SHOW_TEXT); const all = []; for (let x; (x = w.nextNode());) all.push(x); return all; }))" +
  " for (let i = n.data.indexOf('$'); i >= 0; i = n.data.indexOf('$', i + 1)) {" +
  "  const r = document.createRange(); r.setStart(n, i); let j = i + 1; while (j < n.data.length && n.data[j] === ' ') ++j;" +
  "  if (j >= n.data.length) { ++split; continue; } r.setEnd(n, j + 1);" +
  "  const rects = [...r.getClientRects()].filter((x) => x.width > 0);" +
  "  if (rects.length && Math.max(...rects.map((x) => x.top)) - Math.min(...rects.map((x) => x.top)) > 1) ++split; }" +
  "const endShown = ['print', 'again'].map((id) => document.getElementById(id)).filter(seen);" +
  "return { questionInView: qr.height > 0 && inView(qr), question: t.textContent.slice(t.textContent.lastIndexOf('\\n') + 1)," +
  " hintInView: hint.textContent === '' || inView(hint.getBoundingClientRect())," +
  " boxInView: box.disabled || !seen(box) || inView(box.getBoundingClientRect())," +
  " endInView: endShown.length > 0 && endShown.every((e) => inView(e.getBoundingClientRect()))," +
  " againShown: seen(document.getElementById('again')), targetsApart: targets.length > 1 ? Math.round(apart * 10) / 10 : 100," +
  " dollarsSplit: split, view: Math.round(v.height), questionAt: qs.length ? [Math.round(qr.top), Math.round(qr.bottom)] : []," +
  " hintAt: [Math.round(hint.getBoundingClientRect().top), Math.round(hint.getBoundingClientRect().bottom)] }";
const probes = {
  waiting: "return document.getElementById('answer-form').dataset.waiting === 'yes'",
  // One answer box: a refused answer's new box has taken the focus, and
  // the old one has gone (a moment after the question is written).
  settled: "return document.querySelectorAll('#answer-form input').length <= 1",
  ended: "return document.getElementById('status').dataset.exitCode !== undefined",
  transcript: "return document.getElementById('transcript').textContent",
  status: "return document.getElementById('status').textContent",
  exitCode: "return document.getElementById('status').dataset.exitCode",
  look:
    "const px = (e) => parseFloat(getComputedStyle(e).fontSize);" +
    "const t = document.getElementById('transcript'); const box = document.getElementById('answer');" +
    "const b = box.getBoundingClientRect();" +
    "const shown = [...document.querySelectorAll('button')].filter((x) => x.offsetParent !== null);" +
    "const hint = document.getElementById('hint');" +
    "const summary = () => { " + summaryProbe + " };" +
    "const layout = () => { " + layoutProbe + " };" +
    "return JSON.stringify({ prompt: px(t), box: Math.round(b.height), boxFont: px(box)," +
    " width: document.documentElement.clientWidth," +
    " buttons: shown.length ? Math.round(Math.min(...shown.map((x) => x.getBoundingClientRect().height))) : 0," +
    " choices: !document.getElementById('choices').hidden, keypad: box.inputMode," +
    " inView: !box.disabled ? b.top >= -1 && b.bottom <= window.innerHeight + 1 : true," +
    " top: Math.round(b.top), bottom: Math.round(b.bottom), height: window.innerHeight," +
    " overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth," +
    " focus: document.activeElement ? document.activeElement.id : '', hint: hint.textContent," +
    " value: box.value, send: [...document.querySelectorAll('#send')].filter((x) => x.offsetParent" +
    " !== null).map((x) => Math.round(Math.min(x.getBoundingClientRect().width," +
    " x.getBoundingClientRect().height)))[0] || 0, ...summary(), ...layout() })",
  // The print dialog cannot be answered here: each call is counted.
  printCounter: 'window.__qdxPrints = 0; window.print = () => { window.__qdxPrints += 1; }; return 0',
  prints: 'const n = window.__qdxPrints; window.__qdxPrints = 0; return n',
  errors: 'return window.__qdxErrors || []',
  watchErrors:
    "window.__qdxErrors = window.__qdxErrors || []; const e = window.__qdxErrors;" +
    "window.addEventListener('error', (x) => e.push('error: ' + x.message));" +
    "document.addEventListener('securitypolicyviolation', (x) => e.push('CSP: ' + x.violatedDirective));" +
    "const c = console.error; console.error = (...a) => { e.push('console: ' + a.join(' ')); c(...a); };" +
    'return 0',
  overflow: 'return document.documentElement.scrollWidth - document.documentElement.clientWidth',
  spacing:
    "const sheet = document.styleSheets[0]; sheet.insertRule('* { line-height: 1.5 !important;" +
    " letter-spacing: 0.12em !important; word-spacing: 0.16em !important; }'," +
    " sheet.cssRules.length); return 0",
  noSpacing:
    "const sheet = document.styleSheets[0]; for (let i = sheet.cssRules.length - 1; i >= 0; --i)" +
    " if (sheet.cssRules[i].cssText.includes('word-spacing')) sheet.deleteRule(i); return 0",
  // Whether the page took the keys pressed since (prevented what the
  // browser does with them).
  watchKeys:
    "if (!window.__qdxKeys) document.addEventListener('keydown', (e) =>" +
    " window.__qdxKeys.push(e.key + (e.defaultPrevented ? ' taken' : ' left')));" +
    " window.__qdxKeys = []; return 0",
  keysSeen: "return (window.__qdxKeys || []).join('\\n')",
  held: 'return window.__qdxHeld.length > 0',
  release: 'window.__qdxHeld.shift()(); return 0',
  shown:
    "const seen = (id) => document.getElementById(id).offsetParent !== null;" +
    "return JSON.stringify({ status: document.getElementById('status').textContent," +
    " box: seen('answer'), log: seen('transcript'), again: seen('again') })",
  // The longest gap between two turns of a timer, from the last call.
  heartbeat:
    "window.__qdxGap = 0; let last = performance.now(); clearInterval(window.__qdxBeat);" +
    "window.__qdxBeat = setInterval(() => { const now = performance.now();" +
    " window.__qdxGap = Math.max(window.__qdxGap, now - last); last = now; }, 5); return 0",
  gap: 'clearInterval(window.__qdxBeat); return Math.round(window.__qdxGap)',
  paste:
    "const box = document.getElementById('answer'); box.focus(); const data = new DataTransfer();" +
    "data.setData('text/plain', arguments[0]);" +
    "const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });" +
    "if (box.dispatchEvent(event)) box.value += arguments[0]; return 0",
};

// ---- A session bus of its own, for WebKit -----------------------------------
// WebKitGTK, finding no session bus named, starts one for its display
// through dbus-launch: that one writes into the user's home, starts an
// accessibility bus under ~/.cache, and outlives the run. WebKit here has
// a bus of its own, ended with the run, that starts nothing: a service
// asked for (the accessibility bus, a desktop portal) is not there, as
// on a machine without a desktop. The bus's folder is WebKit's runtime
// folder too.
async function ownBus() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qdx-bus-'));
  const config = path.join(dir, 'bus.conf');
  fs.writeFileSync(config, '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"' +
    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n<busconfig><type>session</type>' +
    '<listen>unix:dir=' + dir + '</listen><auth>EXTERNAL</auth><policy context="default">' +
    '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>' +
    '</policy></busconfig>\n');
  const bus = spawn('dbus-daemon', ['--config-file=' + config, '--nofork', '--print-address=1'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve, reject) => {
    let told = '';
    bus.stdout.on('data', (data) => {
      told += data;
      if (told.includes('\n')) resolve(told.trim());
    });
    bus.on('error', reject);
    bus.on('exit', (code) => reject(new Error('dbus-daemon ended with ' + code)));
  });
  return {
    address,
    dir,
    async end() {
      if (bus.exitCode === null && bus.signalCode === null) {
        const over = new Promise((resolve) => bus.on('exit', resolve));
        bus.kill();
        await over;
      }
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// ---- Chromium and Firefox through puppeteer-core -----------------------------
async function puppeteerBrowser() {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qdx-' + engine + '-'));
  // What the browser would keep in the user's home is kept in the profile,
  // which goes at the end: its crash reports' folder, GTK's settings
  // (dconf) and its list of files used. No crash report is sent.
  const options = { headless: true, userDataDir: profile,
    env: { ...process.env, GSETTINGS_BACKEND: 'memory', MOZ_CRASHREPORTER_DISABLE: '1',
      XDG_CONFIG_HOME: path.join(profile, 'config'), XDG_DATA_HOME: path.join(profile, 'data') } };
  // A larger default font, as a buyer may set it.
  const fontSize = Number(process.env.QDX_DEFAULT_FONT_SIZE || 0);
  if (fontSize && engine === 'chromium') {
    fs.mkdirSync(path.join(profile, 'Default'), { recursive: true });
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(
      { webkit: { webprefs: { default_font_size: fontSize } } }));
  }
  if (engine === 'chromium') {
    options.executablePath = process.env.QDX_CHROMIUM || '/usr/bin/chromium';
    options.args = ['--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (asRoot) options.args.push('--no-sandbox');
  } else {
    options.browser = 'firefox';
    options.executablePath = process.env.QDX_FIREFOX || '/usr/bin/firefox-esr';
    if (fontSize) options.extraPrefsFirefox = { 'font.size.variable.x-western': fontSize };
  }
  let browser;
  try {
    browser = await puppeteer.launch(options);
  } catch (e) {
    // A browser that does not start leaves no profile behind either.
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('page: ' + e.message));
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  return {
    errors,
    async open(url) {
      await page.setViewport({ width: 1024, height: 800 });
      await page.goto(url, { waitUntil: 'load' });
    },
    // An expression, evaluated by the browser's own protocol: the page's
    // policy, which allows no eval, does not apply to it.
    run: (script, ...args) =>
      page.evaluate('(function () {' + script + '}).apply(null, ' + JSON.stringify(args) + ')'),
    async type(text) {
      await page.type('#answer', text, { delay: 5 });
      await page.keyboard.press('Enter');
    },
    async keys(text) { await page.type('#answer', text, { delay: 5 }); },
    async ctrlD() { await this.control('KeyD'); },
    async ctrlZ() { await this.control('KeyZ'); },
    async control(key) {
      await page.focus('#answer');
      await page.keyboard.down('Control');
      await page.keyboard.press(key);
      await page.keyboard.up('Control');
    },
    async click(selector) { await page.click(selector); },
    // The accessibility tree as Chromium gives it to a screen reader.
    async ax() {
      if (engine !== 'chromium') return null;
      const cdp = await page.createCDPSession();
      const ids = {};
      for (const id of await page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id))) {
        const { result } = await cdp.send('Runtime.evaluate',
          { expression: 'document.getElementById(' + JSON.stringify(id) + ')' });
        const node = await cdp.send('DOM.describeNode', { objectId: result.objectId });
        ids[node.node.backendNodeId] = id;
      }
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      await cdp.detach();
      const value = (x) => (x && x.value !== undefined ? String(x.value) : '');
      return nodes.filter((n) => !n.ignored && n.role && n.role.value !== 'InlineTextBox').map((n) =>
        [ids[n.backendDOMNodeId] ? '#' + ids[n.backendDOMNodeId] : '', value(n.role),
          JSON.stringify(value(n.name)), JSON.stringify(value(n.description)),
          (n.properties || []).map((x) => x.name + '=' + value(x.value)).join(' ')].join('\t'));
    },
    async narrow() { await page.setViewport({ width: 390, height: 844 }); },
    async viewport(width, height) {
      if (engine === 'chromium')
        await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      else
        await page.setViewport({ width, height });
    },
    async enter() { await page.keyboard.press('Enter'); },
    // Firefox's driver has no media emulation: there the dark runs are left out.
    async dark() {
      if (engine !== 'chromium') return false;
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
      return true;
    },
    async axe() {
      const source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
      await page.evaluate(source);
      return page.evaluate(async () => {
        const result = await window.axe.run(document);
        return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
      });
    },
    async pdf(file, format) {
      await page.pdf({ path: file, format, preferCSSPageSize: false });
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ---- WebKit through WebKitWebDriver, on a display of its own -----------------
// A port on 127.0.0.1 that no one listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function webkitBrowser() {
  const children = [];
  const started = (command, args, env) => {
    const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: 'ignore' });
    children.push(child);
    return child;
  };
  // A virtual display of its own, whose number Xvfb picks and tells once
  // it is ready: MiniBrowser has no headless mode, and other runs of these
  // tests may have displays of their own at the same time.
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  children.push(xvfb);
  const display = await new Promise((resolve, reject) => {
    let told = '';
    xvfb.stdout.on('data', (data) => {
      told += data;
      if (told.includes('\n')) resolve(':' + told.trim());
    });
    xvfb.on('exit', (code) => reject(new Error('Xvfb ended with ' + code)));
  });
  const bus = await ownBus();
  // Not XDG_CACHE_HOME: in an empty one, each of WebKit's processes
  // rebuilds its caches (the fonts' among them) as it starts, and lays
  // out late on a busy machine.
  const desktop = { DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_RUNTIME_DIR: bus.dir };
  // The driver on a port that was free a moment ago.
  const port = await freePort();
  started(process.env.QDX_WEBKIT_DRIVER || 'WebKitWebDriver', ['--port=' + port], desktop);
  const base = 'http://127.0.0.1:' + port;
  const call = async (method, route, body) => {
    const response = await fetch(base + route, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (answer.value && answer.value.error)
      throw new Error(route + ': ' + answer.value.error + ': ' + answer.value.message);
    return answer.value;
  };
  let session = null;
  for (let i = 0; i < 50 && session === null; ++i) {
    try {
      session = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
          binary: process.env.QDX_MINIBROWSER ||
            '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
          args: ['--automation'] } } },
      });
    } catch (e) {
      await sleep(200);
    }
  }
  if (session === null) {
    for (const child of children) child.kill();
    await bus.end();
    throw new Error('WebKitWebDriver gave no session');
  }
  const s = '/session/' + session.sessionId;
  const element = async (selector) => {
    const found = await call('POST', s + '/element', { using: 'css selector', value: selector });
    return found[Object.keys(found)[0]];
  };
  const run = (script, ...args) => call('POST', s + '/execute/sync', { script, args });
  return {
    errors: [],
    async open(url) {
      await call('POST', s + '/url', { url });
      await run(probes.watchErrors);
    },
    run,
    async type(text) {
      await this.keys(text);
      const box = await element('#answer');
      await call('POST', s + '/element/' + box + '/value', { text: '\uE007' });
    },
    async keys(text) {
      const box = await element('#answer');
      for (const c of text) await call('POST', s + '/element/' + box + '/value', { text: c });
    },
    async ctrlD() { await this.control('d'); },
    async ctrlZ() { await this.control('z'); },
    async control(key) {
      await element('#answer');
      await call('POST', s + '/actions', { actions: [{ type: 'key', id: 'keys', actions: [
        { type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: key },
        { type: 'keyUp', value: key }, { type: 'keyUp', value: '\uE009' }] }] });
    },
    async ax() { return null; },
    // WebKit's driver refuses a click now and then, saying nothing, while
    // the page is still laying out what it has just shown (after its
    // window was resized, once for more than 600 ms on a busy machine):
    // tried again, the element looked up anew, for about 4 s at most.
    async click(selector) {
      for (let i = 1; ; ++i) {
        try {
          await call('POST', s + '/element/' + (await element(selector)) + '/click', {});
          return;
        } catch (e) {
          if (i === 8) throw e;
          await sleep(500);
        }
      }
    },
    async narrow() {
      await call('POST', s + '/window/rect', { width: 390, height: 844 });
    },
    async viewport(width, height) {
      await call('POST', s + '/window/rect', { width, height });
    },
    async enter() {
      await call('POST', s + '/actions', { actions: [{ type: 'key', id: 'keys', actions: [
        { type: 'keyDown', value: '\uE007' }, { type: 'keyUp', value: '\uE007' }] }] });
    },
    async dark() { return false; },
    async axe() { return null; },
    async pdf(file, format, answers) {
      const printer = spawn(process.env.QDX_PYTHON || '/usr/bin/python3',
        ['-W', 'ignore', path.join(__dirname, 'webkit_print.py'), pageUrl, file, format, ...answers],
        { env: { ...process.env, ...desktop }, stdio: ['ignore', 'ignore', 'inherit'] });
      const code = await new Promise((resolve) => printer.on('exit', resolve));
      if (code !== 0) throw new Error('webkit_print.py ended with ' + code);
    },
    async close() {
      try {
        this.errors.push(...(await run(probes.errors)));
        await call('DELETE', s);
      } finally {
        for (const child of children) child.kill();
        await bus.end();
      }
    },
  };
}

async function until(browser, probe, what) {
  for (let i = 0; i < 400; ++i) {
    if (await browser.run(probe)) return;
    await sleep(25);
  }
  throw new Error('the page never ' + what + '; it shows:\n' + (await browser.run(probes.transcript)));
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/qdx.html';
  pageUrl = url;
  const browser = engine === 'webkit' ? await webkitBrowser() : await puppeteerBrowser();
  let failed = false;
  try {
    await browser.open(url);
    await browser.run(probes.printCounter);
    let dialog = 1;
    let dark = false;
    for (const step of steps) {
      const [verb] = step.split(' ', 1);
      const text = step.slice(verb.length + 1);
      if (verb === 'type') {
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.type(text);
      } else if (verb === 'paste') {
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.run(probes.paste, text.replace(/\\n/g, '\n'));
      } else if (verb === 'ctrl-d') {
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.run(probes.watchKeys);
        await browser.ctrlD();
        await sleep(100);
        write('keys.txt', await browser.run(probes.keysSeen));
      } else if (verb === 'end') {
        await until(browser, probes.ended, 'ended');
        write('transcript-' + dialog + '.txt', await browser.run(probes.transcript));
        write('status-' + dialog + '.txt', await browser.run(probes.status));
        write('exit-' + dialog + '.txt', await browser.run(probes.exitCode));
        write('prints-' + dialog + '.txt', await browser.run(probes.prints));
        ++dialog;
      } else if (verb === 'pdf') {
        const answers = text.split(' ');
        await browser.pdf(path.join(outDir, 'letter.pdf'), 'letter', answers);
        await browser.pdf(path.join(outDir, 'a4.pdf'), 'a4', answers);
      } else if (verb === 'again') {
        await until(browser, probes.settled, 'settled on one answer box');
        await browser.click('#again');
      } else if (verb === 'narrow') {
        await browser.narrow();
        await sleep(200);
        write('overflow.txt', await browser.run(probes.overflow));
      } else if (verb === 'viewport') {
        // A phone's viewport may load the page anew: the print dialog is
        // counted again from there.
        const [w, h] = text.split(' ').map(Number);
        await browser.viewport(w, h);
        await sleep(200);
        await browser.run(probes.printCounter);
      } else if (verb === 'keys') {
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.keys(text);
      } else if (verb === 'wait') {
        await until(browser, probes.waiting, 'waited for an answer');
      } else if (verb === 'click') {
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.click(text);
      } else if (verb === 'activate') {
        await browser.run('document.querySelector(arguments[0]).focus({ preventScroll: true }); return 0', text);
        await browser.enter();
      } else if (verb === 'enter') {
        await browser.enter();
        await sleep(100);
      } else if (verb === 'look') {
        // After the program has written, the page has settled on one
        // answer box, and it has had its frame.
        await until(browser, probes.settled, 'settled on one answer box');
        await sleep(300);
        write('look-' + text + '.txt', await browser.run(probes.look));
      } else if (verb === 'dark') {
        dark = await browser.dark();
      } else if (verb === 'axe') {
        if (text.includes('dark') && !dark) continue;
        const found = await browser.axe();
        if (found !== null) write('axe-' + text + '.txt', found.join('\n'));
      } else if (verb === 'paste-lines') {
        const [n, line] = text.split(' ');
        await until(browser, probes.waiting, 'waited for an answer');
        await browser.run(probes.heartbeat);
        const t0 = Date.now();
        await browser.run(probes.paste, (line + '\n').repeat(Number(n)));
        await sleep(1);
        await until(browser, probes.waiting, 'waited again after the paste');
        write('paste-' + n + '.txt', Date.now() - t0);
        write('freeze-' + n + '.txt', await browser.run(probes.gap));
      } else if (verb === 'ctrl-z') {
        await browser.ctrlZ();
      } else if (verb === 'spacing') {
        await browser.run(text === 'off' ? probes.noSpacing : probes.spacing);
      } else if (verb === 'print') {
        if (engine !== 'webkit') await browser.pdf(path.join(outDir, 'print-' + text + '.pdf'), 'letter');
      } else if (verb === 'hold') {
        await browser.open(url + '?hold');
        await browser.run(probes.printCounter);
      } else if (verb === 'release') {
        // The page holds its module only once it has fetched and unpacked
        // it, which a loaded machine makes slow: what is released must be
        // held first.
        await until(browser, probes.held, 'held its script or its module');
        await browser.run(probes.release);
        await sleep(100);
      } else if (verb === 'early') {
        await browser.type(text);
      } else if (verb === 'type-only') {
        await browser.keys(text);
      } else if (verb === 'without') {
        await browser.open(url + '?without=' + text);
        await until(browser, probes.ended, 'said it cannot run');
        write('without-' + text + '.txt', await browser.run(probes.shown));
      } else if (verb === 'ax') {
        await sleep(300);
        const tree = await browser.ax();
        if (tree !== null) write('ax-' + text + '.txt', tree.join('\n'));
      } else if (verb === 'disk') {
        await browser.open('file://' + path.resolve(pagePath));
        await until(browser, probes.waiting, 'waited for an answer from disk');
        write('file.txt', await browser.run(probes.transcript));
      } else {
        throw new Error('no step ' + step);
      }
    }
  } catch (e) {
    failed = true;
    throw e;
  } finally {
    try {
      await browser.close();
    } catch (e) {
      // A step that failed is what is reported; a browser that then fails
      // to close is said besides.
      if (!failed) throw e;
      process.stderr.write('browser.cjs: and when closing: ' + e.message + '\n');
    } finally {
      // After the close, which asks WebKit's page for its errors.
      write('errors.txt', browser.errors.join('\n'));
      write('requests.txt', requests.join('\n'));
      server.close();
    }
  }
}

main().catch((e) => {
  process.stderr.write('browser.cjs: ' + (e && e.stack || e) + '\n');
  process.exit(1);
});
