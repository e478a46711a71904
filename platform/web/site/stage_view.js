// The stage on the page's canvas: sized to the viewport at the device's
// pixel ratio (the module lays it out as the desktop window does and says
// where the canvas goes), the changed parts presented with putImageData,
// frames on requestAnimationFrame only while something moves, and the
// pointer (one at a time: mouse, touch or pen) and keys passed on.
window.saltlabPage = window.saltlabPage || {};
(function (page) {
  'use strict';
  let m = null, canvas = null, context = null;
  let image = null;          // an ImageData over the module's frame, made again when it moves
  let contextLost = false;
  let frameAsked = false, wake = 0, t0 = 0;
  let pointerId = null;      // the one pointer followed
  let fullscreenTried = false;
  page.frames = 0;           // animation frames run (tests, benchmark)
  page.presented = 0;        // rectangles presented

  page.placeCanvas = function (x, y, w, h, pw, ph, background) {
    canvas.width = pw;
    canvas.height = ph;
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    document.body.style.background = '#' + background.toString(16).padStart(6, '0');
    image = null;
  };

  page.present = function (heap, pixels, width, height, rects) {
    if (contextLost) return;  // drawn whole again once it is back
    if (!image || image.data.buffer !== heap.buffer || image.at !== pixels || image.width !== width ||
        image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
      image.at = pixels;
    }
    for (let i = 0; i < rects.length; i += 4) {
      context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    }
    page.presented += rects.length / 4;
  };

  // Tests hold the page's time and move it on themselves (advance).
  let heldAt = null;
  function now() { return heldAt !== null ? heldAt : performance.now() - t0; }
  page.holdTime = function () { heldAt = now(); };
  // Moves held time on by `ms`, a frame interval at a step, as the desktop's
  // render tool does, drawing each frame.
  // What changed drawn and presented now, not at the next animation frame.
  page.pumpNow = function () { m._saltlab_pump(now()); };
  page.advance = function (ms) {
    const end = heldAt + ms;
    while (heldAt < end) {
      heldAt = Math.min(end, heldAt + 1000 / 24);
      m._saltlab_pump(heldAt);
    }
    page.schedule();
  };

  // A frame soon: after input, a resize, a report from a service.
  page.schedule = function () {
    if (frameAsked || !m) return;
    frameAsked = true;
    clearTimeout(wake);
    requestAnimationFrame(frame);
  };

  function frame() {
    frameAsked = false;
    page.frames++;
    const next = m._saltlab_pump(now());
    if (next === 0) page.schedule();
    else if (next > 0) wake = setTimeout(page.schedule, next);
    workAhead();
  }

  // Glyphs rasterised ahead at idle moments, as the desktop does.
  let ahead = 0;
  function workAhead() {
    if (ahead) return;
    ahead = setTimeout(() => {
      ahead = 0;
      if (m._saltlab_work_ahead(4)) workAhead();
    }, 10);
  }

  function resize() {
    m._saltlab_resize(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
    page.schedule();
  }

  // The ratio changes with zoom and when a window moves to another screen.
  function watchRatio() {
    const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const changed = () => {
      q.removeEventListener('change', changed);
      resize();
      watchRatio();
    };
    q.addEventListener('change', changed);
  }

  // Full screen on the first press, where the browser allows it.
  function fullscreenOnce() {
    if (fullscreenTried) return;
    fullscreenTried = true;
    const root = document.documentElement;
    if (document.fullscreenEnabled && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    }
  }

  function cursor(hand) { canvas.style.cursor = hand ? 'pointer' : 'default'; }

  function onPointer(e) {
    if (e.type === 'pointerdown') {
      if (pointerId !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointerId = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (_) { /* already gone */ }
      canvas.focus({ preventScroll: true });
      fullscreenOnce();
      cursor(m._saltlab_pointer(0, e.clientX, e.clientY, e.pointerType === 'mouse' ? 0 : 1));
    } else if (e.type === 'pointermove') {
      // A mouse moves without a press too; other pointers only while down.
      if (pointerId === null ? e.pointerType !== 'mouse' : e.pointerId !== pointerId) return;
      cursor(m._saltlab_pointer(2, e.clientX, e.clientY, e.pointerType === 'mouse' ? 0 : 1));
    } else {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      cursor(m._saltlab_pointer(1, e.clientX, e.clientY, e.pointerType === 'mouse' ? 0 : 1));
    }
    e.preventDefault();
    page.schedule();
  }

  const keys = { Tab: 0, Enter: 1, ' ': 2, ArrowLeft: 3, ArrowRight: 4, ArrowUp: 5, ArrowDown: 6, Escape: 7, n: 8, N: 8 };
  function onKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || !(e.key in keys)) return;
    if (m._saltlab_key(keys[e.key], e.shiftKey ? 1 : 0, e.repeat ? 1 : 0)) {
      e.preventDefault();
      page.schedule();
    }
  }

  // What the stage announces, for screen readers (a live region).
  page.said = [];
  page.say = function (text) {
    page.said.push(text);
    if (page.said.length > 32) page.said.shift();
    const region = document.getElementById('said');
    if (region) region.textContent = text;
  };

  page.focusStage = function () { canvas.focus({ preventScroll: true }); };

  // A string for the module, freed after the call.
  page.withString = function (text, call) {
    const size = m.lengthBytesUTF8(text) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(text, at, size);
    try { return call(at); } finally { m._free(at); }
  };

  // What the page shows (controls, texts, what was announced): tests and the benchmark.
  page.state = function () {
    const at = m._saltlab_state();
    const text = m.UTF8ToString(at);
    m._free(at);
    return JSON.parse(text);
  };

  page.start = function (module, canvasElement, context2d, startedAt) {
    m = module;
    page.module = module;
    canvas = canvasElement;
    context = context2d;
    t0 = performance.now();
    // ?seed=N: a replay (tests): seeded random numbers, and the page's time
    // held at its start, moved on only by advance().
    const seed = new URLSearchParams(location.search).get('seed');
    if (seed !== null && /^[0-9]{1,15}$/.test(seed)) {
      heldAt = 0;
      m.callMain(['--seed=' + seed]);
    } else {
      m.callMain([]);
    }
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, onPointer);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', resize);
    canvas.addEventListener('contextlost', () => { contextLost = true; });
    canvas.addEventListener('contextrestored', () => {
      contextLost = false;
      m._saltlab_invalidate();
      page.schedule();
    });
    watchRatio();
    resize();
    canvas.focus({ preventScroll: true });
    requestAnimationFrame(() => {
      page.firstFrameMs = performance.now();  // from the start of the navigation
      page.bootToFrameMs = performance.now() - startedAt;
      page.ready = true;
    });
  };
})(window.saltlabPage);
