// Runs qdx.html's WebAssembly module under node, as the page runs it.
//   node node_run.cjs RUNNER QDX.HTML
//     the program on this process's standard input, output and error, and
//     its form on fd 4: a stand-in for the Linux program;
//   node node_run.cjs RUNNER QDX.HTML --batch CASES [--async]
//     each line of CASES is one dialog's input in hex; for each, one line
//     of its standard output, standard error and form in hex and its exit
//     code. With --async every read first waits, as the page's reads do.
'use strict';
const fs = require('fs');

const [runnerPath, pagePath, mode, casesPath, wait] = process.argv.slice(2);
const { qdxRun } = require(runnerPath);
const page = fs.readFileSync(pagePath, 'latin1');
const found = /<template id="module">([A-Za-z0-9+/=]*)<\/template>/.exec(page);
if (!found) {
  process.stderr.write('no module in ' + pagePath + '\n');
  process.exit(99);
}
// The module is gzipped, inflated by DecompressionStream as in the page.
async function loadModule() {
  const inflated = new Blob([Buffer.from(found[1], 'base64')]).stream()
    .pipeThrough(new DecompressionStream('gzip'));
  return WebAssembly.compile(await new Response(inflated).arrayBuffer());
}
let wasmModule;

async function standalone() {
  const io = {
    read(count) {
      const buffer = Buffer.alloc(count);
      try {
        return new Uint8Array(buffer.buffer, 0, fs.readSync(0, buffer, 0, count, null));
      } catch (e) {
        return e.code === 'EOF' ? new Uint8Array(0) : null;
      }
    },
    write(channel, bytes) {
      try {
        fs.writeSync(channel, bytes);
      } catch (e) {
        // As the program's own writes: not examined.
      }
    },
  };
  process.exitCode = await qdxRun(wasmModule, io);
}

async function batch() {
  const hex = (parts) => Buffer.concat(parts).toString('hex') || '-';
  const lines = fs.readFileSync(casesPath, 'latin1').split('\n').filter((l) => l !== '');
  const results = [];
  for (const line of lines) {
    const input = line === '-' ? Buffer.alloc(0) : Buffer.from(line, 'hex');
    let at = 0;
    const out = { 1: [], 2: [], 4: [] };
    const io = {
      read(count) {
        const n = Math.min(count, input.length - at);
        const bytes = new Uint8Array(input.subarray(at, at + n));
        at += n;
        return wait === '--async' ? Promise.resolve(bytes) : bytes;
      },
      write(channel, bytes) {
        out[channel].push(Buffer.from(bytes));
      },
    };
    const code = await qdxRun(wasmModule, io);
    results.push([hex(out[1]), hex(out[2]), hex(out[4]), code].join(' '));
  }
  fs.writeSync(1, results.join('\n') + '\n');
}

loadModule().then((m) => {
  wasmModule = m;
  return mode === '--batch' ? batch() : standalone();
}).catch((e) => {
  process.stderr.write('node_run: ' + (e && e.stack || e) + '\n');
  process.exit(98);
});
