// The time from navigation start to the first prompt of qdx.html in
// Chromium, as the page's own performance.now() has it: the median of
// several loads. Prints milliseconds. Used by bench/run.
//   NODE_PATH=<node_modules with puppeteer-core> node first_prompt.cjs QDX.HTML
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qdx-bench-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QDX_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: profile,
  });
  const times = [];
  try {
    for (let i = 0; i < 9; ++i) {
      const page = await browser.newPage();
      await page.goto('file://' + path.resolve(process.argv[2]));
      await page.waitForFunction(
        "performance.getEntriesByName('qdx-first-prompt').length !== 0");
      times.push(await page.evaluate(
        "performance.getEntriesByName('qdx-first-prompt')[0].startTime"));
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  times.sort((a, b) => a - b);
  process.stdout.write(times[Math.floor(times.length / 2)].toFixed(1) + '\n');
})().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(1);
});
