// What a screen reader says of qdx.html: Orca, headless, hears the page in
// a real browser while a buyer types, and what it says is written down.
//   node speech.cjs ENGINE PAGE STEPS OUT
// ENGINE is chromium or firefox. Everything runs on its own: an X server on
// a free display, a D-Bus session bus (the accessibility bus is started on
// it), Orca with its own settings, recording what it says in its debug
// log, and the browser with its accessibility on. Keys are typed through the X server
// (xdotool), since Orca hears only real key events. Each of them is in a
// process group of its own, and every group is stopped at the end. One
// Orca runs at a time on a machine: the caller holds a lock.
// STEPS holds one step a line:
//   type TEXT   waits until the program waits, types TEXT, then Return
//   keys TEXT   waits until the program waits, types TEXT
//   key NAME    presses the key NAME (an X key name: Tab, Return)
//   wait        waits until the program waits for an answer
//   end         waits for the program to end
//   said NAME   waits until Orca has said something new and then been quiet
//               a while, then writes OUT/said-NAME.txt: each utterance
//               since the last `said`,
//               one a line (a line end in one written \n, a backslash \\)
//   focus NAME  writes OUT/focus-NAME.txt: the focused element's id
// OUT/orca.txt is Orca's whole debug log, OUT/errors.txt what the page
// logged as errors.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const [engine, pagePath, stepsPath, outDir] = process.argv.slice(2);
const steps = fs.readFileSync(stepsPath, 'utf8').split('\n').filter((l) => l !== '');
const write = (name, text) => fs.writeFileSync(path.join(outDir, name), String(text));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qdx-speech-'));

// ---- What was started, each in a process group of its own ------------------
const groups = [];
function started(command, args, env, stdio) {
  const child = spawn(command, args, {
    env, detached: true, stdio: stdio || ['ignore', 'ignore', 'ignore'],
  });
  groups.push(child);
  return child;
}
async function stopAll() {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    for (const child of groups.slice().reverse()) {
      try { process.kill(-child.pid, signal); } catch (e) { /* gone already */ }
    }
    if (signal === 'SIGTERM') await sleep(500);
  }
}

// ---- The page, from a static host -----------------------------------------
function serve() {
  const html = fs.readFileSync(pagePath, 'utf8');
  const server = http.createServer((req, res) => {
    if (req.url === '/qdx.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- The desktop: X, D-Bus, speech, Orca -----------------------------------
// An X server on a display no other holds: it names the one it took.
async function xServer() {
  const x = started('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    process.env, ['ignore', 'ignore', 'ignore', 'pipe']);
  let text = '';
  x.stdio[3].on('data', (d) => { text += d; });
  for (let i = 0; i < 400 && !/\n/.test(text); ++i) await sleep(25);
  if (!/^\d+\n/.test(text)) throw new Error('Xvfb named no display');
  return ':' + text.trim();
}

async function sessionBus(env) {
  const bus = started('dbus-daemon', ['--session', '--nofork', '--print-address=1'], env,
    ['ignore', 'pipe', 'ignore']);
  let text = '';
  bus.stdout.on('data', (d) => { text += d; });
  for (let i = 0; i < 400 && !/\n/.test(text); ++i) await sleep(25);
  if (!/^unix:/.test(text)) throw new Error('dbus-daemon gave no address');
  return text.trim();
}

// Orca's settings: speech on, nothing read on its own at a page's load,
// the echo of typed keys off (what the page says is what is tested).
function orcaSettings() {
  const dir = path.join(scratch, 'orca');
  fs.mkdirSync(dir, { recursive: true });
  const general = {
    enableSpeech: true, enableBraille: false, enableSound: false,
    enableKeyEcho: false, enableEchoByCharacter: false, enableEchoByWord: false,
    sayAllOnLoad: false, pageSummaryOnLoad: false, enableTutorialMessages: false,
    speakProgressBarUpdates: false, presentTimeOnStartup: false, verbalizePunctuationStyle: 3,
    onlySpeakDisplayedText: false,
  };
  fs.writeFileSync(path.join(dir, 'user-settings.conf'), JSON.stringify({
    general, keybindings: {}, pronunciations: {},
    profiles: { default: { profile: ['Default', 'default'] } },
  }));
  return dir;
}

// Orca's script, and the Python it names in its first line.
const orcaScript = process.env.QDX_ORCA || '/usr/bin/orca';
function orcaPython() {
  const m = /^#!\s*(\S+)/.exec(fs.readFileSync(orcaScript, 'utf8'));
  return m ? m[1] : '/usr/bin/python3';
}

// What Orca has said, read from its debug log.
const { utterances, wholeEntries } = require('./orca_log.cjs');

// ---- The browser --------------------------------------------------------------
async function browserOn(env) {
  const puppeteer = require('puppeteer-core');
  const profile = path.join(scratch, 'profile');
  const options = { headless: false, userDataDir: profile, env, defaultViewport: null };
  if (engine === 'chromium') {
    options.executablePath = process.env.QDX_CHROMIUM || '/usr/bin/chromium';
    options.args = ['--force-renderer-accessibility', '--disable-gpu', '--no-first-run',
      '--disable-quic', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--window-position=0,0', '--window-size=1200,900',
      '--password-store=basic'];
    if (asRoot) options.args.push('--no-sandbox');
  } else {
    options.browser = 'firefox';
    options.executablePath = process.env.QDX_FIREFOX || '/usr/bin/firefox-esr';
    options.args = ['--width=1200', '--height=900'];
    options.extraPrefsFirefox = { 'accessibility.force_disabled': 0 };
  }
  const browser = await puppeteer.launch(options);
  const pages = await browser.pages();
  const page = pages.length ? pages[0] : await browser.newPage();
  return { browser, page };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/qdx.html';
  const runtime = path.join(scratch, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const env = {
    PATH: process.env.PATH, HOME: scratch, USER: process.env.USER || 'root', LANG: 'C.UTF-8',
    XDG_RUNTIME_DIR: runtime, XDG_CONFIG_HOME: path.join(scratch, 'config'),
    XDG_DATA_HOME: path.join(scratch, 'data'), XDG_CACHE_HOME: path.join(scratch, 'cache'),
    GTK_MODULES: 'gail:atk-bridge', GNOME_ACCESSIBILITY: '1', ACCESSIBILITY_ENABLED: '1',
    QT_ACCESSIBILITY: '1', NO_AT_BRIDGE: '0', MOZ_ENABLE_WAYLAND: '0',
  };
  env.DISPLAY = await xServer();
  env.DBUS_SESSION_BUS_ADDRESS = await sessionBus(env);
  // Accessibility on for every toolkit that asks the desktop.
  spawnSync('dbus-send', ['--session', '--dest=org.a11y.Bus', '/org/a11y/bus',
    'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', 'string:IsEnabled',
    'variant:boolean:true'], { env });
  // Orca's debug log, a line at a time (it is otherwise written in
  // blocks), is the record of what it says: every utterance, with its
  // time, whether or not a synthesizer is there to say it. No speech
  // server is started, nor may one be started for it (it would outlive
  // the run).
  const orcaLog = path.join(outDir, 'orca.txt');
  started(orcaPython(), ['-c', 'import builtins, runpy, sys; o = builtins.open;' +
    ' builtins.open = lambda f, m="r", *a, **k: o(f, m, 1) if f == sys.argv[-1] and m == "w"' +
    ' else o(f, m, *a, **k); runpy.run_path(' + JSON.stringify(orcaScript) +
    ', run_name="__main__")', '-u', orcaSettings(), '--debug-file', orcaLog],
    { ...env, SPEECHD_CMD: '/bin/false' });
  for (let i = 0; i < 400 && !(fs.existsSync(orcaLog) &&
    /About to launch Orca|Orca ready|Screen reader on/.test(fs.readFileSync(orcaLog, 'utf8'))); ++i)
    await sleep(25);
  await sleep(2000);

  const { browser, page } = await browserOn(env);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('page: ' + e.message));
  const xdo = (...args) => spawnSync('xdotool', args, { env });
  const run = (script) => page.evaluate('(function () {' + script + '})()');
  const until = async (script, what) => {
    for (let i = 0; i < 800; ++i) {
      if (await run(script)) return;
      await sleep(25);
    }
    throw new Error('the page never ' + what);
  };
  const waiting = "return document.getElementById('answer-form').dataset.waiting === 'yes'";
  let heardFrom = 0;
  // Orca has said all it will once it has said something new (or 30
  // seconds have gone: on a loaded machine the browser and Orca can take
  // many seconds over the events of one change) and its log has not grown
  // for a while since.
  const quiet = async (from) => {
    for (let i = 0; i < 1200 && from !== undefined; ++i) {
      const log = fs.readFileSync(orcaLog, 'utf8');
      if (utterances(log.slice(from, wholeEntries(log))).length) break;
      await sleep(25);
    }
    // Quiet: the log the same size for 600 ms, looked at every 100 ms.
    let size = -1;
    let since = 0;
    for (let i = 0; i < 600; ++i) {
      await sleep(100);
      const now = fs.statSync(orcaLog).size;
      if (now !== size) {
        size = now;
        since = Date.now();
      } else if (Date.now() - since >= 600) {
        return;
      }
    }
  };
  try {
    await page.goto(url, { waitUntil: 'load' });
    await until(waiting, 'waited for an answer');
    // The page's window is where the keys go, and the window Orca is in.
    xdo('mousemove', '600', '450');
    xdo('click', '1');
    await run("document.getElementById('answer').focus(); return 0");
    await quiet();
    heardFrom = wholeEntries(fs.readFileSync(orcaLog, 'utf8'));
    for (const step of steps) {
      const [verb] = step.split(' ', 1);
      const text = step.slice(verb.length + 1);
      if (verb === 'type' || verb === 'keys') {
        await until(waiting, 'waited for an answer');
        xdo('type', '--delay', '60', text);
        await sleep(200);
        if (verb === 'type') xdo('key', 'Return');
      } else if (verb === 'key') {
        xdo('key', text);
      } else if (verb === 'wait') {
        await until(waiting, 'waited for an answer');
      } else if (verb === 'end') {
        await until("return document.getElementById('status').dataset.exitCode !== undefined",
          'ended');
      } else if (verb === 'said') {
        await quiet(heardFrom);
        const log = fs.readFileSync(orcaLog, 'utf8');
        const upTo = wholeEntries(log);
        write('said-' + text + '.txt', utterances(log.slice(heardFrom, upTo))
          .map((u) => u.replace(/\\/g, '\\\\').replace(/\n/g, '\\n') + '\n').join(''));
        heardFrom = upTo;
      } else if (verb === 'focus') {
        write('focus-' + text + '.txt', await run(
          'return document.activeElement ? document.activeElement.id : ""'));
      } else {
        throw new Error('no step ' + step);
      }
    }
  } finally {
    write('errors.txt', errors.join('\n'));
    await browser.close().catch(() => {});
    server.close();
  }
}

main().catch((e) => {
  process.stderr.write('speech.cjs: ' + (e && e.stack || e) + '\n');
  process.exitCode = 1;
}).finally(async () => {
  await stopAll();
  fs.rmSync(scratch, { recursive: true, force: true });
});
