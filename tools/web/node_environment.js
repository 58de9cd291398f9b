// Run before the tests and the benchmarks under Node.js (emscripten's --pre-js): the program
// sees the environment of the Node.js process (SDL_VIDEODRIVER, TMPDIR, ...), as a native one
// does, instead of emscripten's fixed defaults.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  Object.assign(ENV, process.env);
});
