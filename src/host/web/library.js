// JavaScript helpers of emscripten's own library that SDL's sound code calls
// from its inline JavaScript; naming them as dependencies of one function of
// ours keeps them in the build.
mergeInto(LibraryManager.library, {
  confectory_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  confectory_keep_sdl_helpers: function () {},
  // SDL sizes the canvas's backing store by the device's pixel ratio; the
  // page caps it (Module.confectoryPixelRatio), so a phone at three device
  // pixels a page pixel draws at most two.
  emscripten_get_device_pixel_ratio: function () {
    if (Module['confectoryPixelRatio']) return Module['confectoryPixelRatio']();
    return window.devicePixelRatio || 1.0;
  },
});
