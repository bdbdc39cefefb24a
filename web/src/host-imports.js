// The functions quillon.wasm imports from the loader (web/src/quillon.js supplies them), named
// here so that emscripten's link accepts them as defined.
mergeInto(LibraryManager.library, {
  decode_text: function () {},
});
