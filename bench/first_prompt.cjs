// How soon qdx.html shows its first prompt in Chromium, beside a static page
// with the same text (qdx.html without its script, which shows the first
// screen the build put in it),
// both with the CPU slowed 6 times, as on a slow phone:
// for qdx.html the first frame after the prompt is in the page (and not
// before its first contentful paint), for the static page its first
// contentful paint. The medians of 10 loads of each, taken in turns; and how
// long qdx.html takes to take and show a paste of 10,000 answers. Prints
// "first-prompt MS static MS paste MS". Used by bench/run.
//   NODE_PATH=<node_modules with puppeteer-core> node first_prompt.cjs QDX.HTML
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const page = path.resolve(process.argv[2]);

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qdx-bench-'));
  const staticPage = path.join(profile, 'static.html');
  // qdx.html itself with its script taken out: the same markup and style,
  // and the first screen the build made from the seller's settings.
  fs.writeFileSync(staticPage, fs.readFileSync(page, 'utf8')
    .replace(/<script>[\s\S]*<\/script>/, ''));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QDX_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: profile,
    // What Chromium would keep in the user's home (GTK's settings, its
    // crash reports' folder) is kept in the profile, which goes at the end.
    env: { ...process.env, GSETTINGS_BACKEND: 'memory',
      XDG_CONFIG_HOME: path.join(profile, 'config'), XDG_DATA_HOME: path.join(profile, 'data') },
  });
  const paint = "(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime";
  const load = async (file, ready, time) => {
    const tab = await browser.newPage();
    await tab.emulateCPUThrottling(6);
    await tab.goto('file://' + file);
    await tab.waitForFunction(ready);
    const t = await tab.evaluate(time);
    await tab.close();
    return t;
  };
  const qdx = [];
  const plain = [];
  let paste = 0;
  try {
    // Taken in turns, each first in every other pair: the first load of a
    // pair is the slower one.
    const loadQdx = async () => qdx.push(await load(page,
      "performance.getEntriesByName('qdx-first-prompt-shown').length !== 0 && " + paint + ' > 0',
      "Math.max(document.getElementById('transcript').dataset.firstScreen === 'built' ? 0 : " +
      "performance.getEntriesByName('qdx-first-prompt-shown')[0].startTime, " + paint + ')'));
    const loadStatic = async () => plain.push(await load(staticPage, paint + ' > 0', paint));
    for (let i = 0; i < 10; ++i) {
      // The first prompt is in the page from the start when the program's
      // start-up confirmed the first screen the build put there: then it is
      // on screen with the first paint; else from the first frame after the
      // program wrote it.
      if (i % 2 === 0) {
        await loadQdx();
        await loadStatic();
      } else {
        await loadStatic();
        await loadQdx();
      }
    }
    const tab = await browser.newPage();
    await tab.goto('file://' + page);
    await tab.waitForFunction("document.getElementById('answer-form').dataset.waiting === 'yes'");
    paste = await tab.evaluate(async () => {
      const box = document.getElementById('answer');
      const data = new DataTransfer();
      data.setData('text/plain', '0\n'.repeat(10000));
      const t0 = performance.now();
      box.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      await new Promise((resolve) => setTimeout(resolve, 0));
      while (document.getElementById('answer-form').dataset.waiting !== 'yes')
        await new Promise((resolve) => setTimeout(resolve, 5));
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return performance.now() - t0;
    });
    await tab.close();
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
  process.stdout.write('first-prompt ' + median(qdx).toFixed(1) + ' static ' +
    median(plain).toFixed(1) + ' paste ' + paste.toFixed(0) + '\n');
})().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(1);
});
