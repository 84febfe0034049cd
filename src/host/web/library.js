// JavaScript helpers of emscripten's own library that SDL's sound code calls
// from its inline JavaScript; naming them as dependencies of one function of
// ours keeps them in the build.
mergeInto(LibraryManager.library, {
  confectory_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  confectory_keep_sdl_helpers: function () {},
});
