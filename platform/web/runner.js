// Runs the order program once, in a fresh instance of its WebAssembly
// module. The page and the tests share it.
//
// io.read(count) gives up to `count` bytes of standard input as a
// Uint8Array (an empty one at the end of the input, null on an error), or
// a Promise of that while the answer is still to come; io.write(channel,
// bytes) takes what the program writes. Resolves with the exit code.
//
// The program is compiled to wait in its one read: when io.read gives a
// Promise, the module's frames are saved (asyncify), control comes back
// here, and once the answer is there they are restored and the read
// finishes. An exit unwinds the module's frames by throwing, so an
// instance is never used twice.
async function qdxRun(module, io) {
  const ended = {};
  let exports;
  let area = 0;         // where the waiting read's frames are kept
  let waiting = null;   // the Promise of a read that waits
  let answered = null;  // what it gave, for the read as it runs again
  let exitCode = -1;

  function deliver(at, count, bytes) {
    if (bytes === null) return -1;
    const n = Math.min(count, bytes.length);
    new Uint8Array(exports.memory.buffer, at, n).set(bytes.subarray(0, n));
    return n;
  }

  const imports = {
    qdx: {
      read(at, count) {
        if (answered !== null) {
          // The same read, run again as the frames are restored.
          exports.asyncify_stop_rewind();
          const bytes = answered;
          answered = null;
          return deliver(at, count, bytes.value);
        }
        const got = io.read(count);
        if (got && typeof got.then === 'function') {
          waiting = got;
          area = exports.qdx_unwind_area();
          exports.asyncify_start_unwind(area);
          return 0;
        }
        return deliver(at, count, got);
      },
      write(channel, at, count) {
        io.write(channel, new Uint8Array(exports.memory.buffer, at, count).slice());
      },
      exit(code) {
        exitCode = code;
        throw ended;
      },
    },
  };

  // At once, not in a later task: the first prompt is then in the page
  // before its first paint.
  const instance = new WebAssembly.Instance(module, imports);
  exports = instance.exports;
  try {
    exports.qdx_main();
    for (;;) {
      if (waiting === null) throw new Error('the program returned without ending');
      exports.asyncify_stop_unwind();
      const pending = waiting;
      waiting = null;
      answered = { value: await pending };
      exports.asyncify_start_rewind(area);
      exports.qdx_main();
    }
  } catch (e) {
    if (e === ended) return exitCode;
    throw e;
  }
}

if (typeof module !== 'undefined') module.exports = { qdxRun };
