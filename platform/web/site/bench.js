// Frame times of the lessons' heaviest moments in this browser, at the
// window's size and device pixel ratio: each frame one tick of the clock,
// the frame drawn by our renderer and its changed parts presented on the
// canvas (tick + render + present), the heavy state held throughout.
// Figures, not a test: open bench.html, or tools/web-tests/bench.js runs it
// in headless chromium at 1920x1200 and 3840x2400 device pixels.
(function () {
  'use strict';
  const page = (window.saltlabPage = window.saltlabPage || {});  // filled by stage_view.js
  const out = document.getElementById('figures');
  const m = () => page.module;

  function control(name) {
    const c = page.state().controls.find((k) => k.name === name);
    if (!c) throw new Error('no control "' + name + '"');
    return { x: c.x + c.w / 2, y: c.y + c.h / 2 };
  }
  function tap(name) {
    const p = control(name);
    m()._saltlab_pointer(0, p.x, p.y);
    m()._saltlab_pointer(1, p.x, p.y);
    page.advance(200);
  }
  // A drag between stage points, as a finger makes it.
  function drag(x0, y0, x1, y1) {
    const s = page.state().stage;
    const at = (x, y) => [s.x + x * s.scale, s.y + y * s.scale];
    m()._saltlab_pointer(0, ...at(x0, y0));
    for (let i = 1; i <= 8; i++) m()._saltlab_pointer(2, ...at(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8));
    m()._saltlab_pointer(1, ...at(x1, y1));
    page.advance(100);
  }

  // Each moment reached from the lessons' start the way a pupil gets there.
  function enter() {
    tap('Enter the lessons');
    tap('continue');
  }
  function toPage(n) {  // the next buttons: 1 heating, 2 gases, 3 ions
    tap('Types of ions');
    tap('Types of ions');
    for (let i = 0; i < n; i++) tap('next page');
  }
  const moments = [
    { name: 'white panel', reach: () => { tap('identification of ions'); tap('white solution'); } },
    { name: 'sulphate group heating', reach: () => {
      toPage(1);
      tap('Sulphate salt samples');
      drag(245, 186, 508, 167);
      page.advance(1000);
    } },
    { name: 'chlorine panel', reach: () => { toPage(2); tap('chlorine gas'); page.advance(2000); } },
    { name: 'ion copper panel', reach: () => { toPage(3); tap('copper(II)'); page.advance(2000); } },
  ];

  function median(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
  function p95(v) { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * 0.95))]; }

  // Ordinary frames (what changed drawn and presented), or whole ones (the
  // frame drawn afresh and presented whole, as after a resize).
  function measure(frames, whole = false) {
    const times = [];
    for (let i = 0; i < frames; i++) {
      const t = performance.now();
      if (whole) m()._saltlab_invalidate();
      page.advance(1000 / 24);
      times.push(performance.now() - t);
    }
    return times;
  }

  // One moment a page load (a fresh start, nothing left of the one before),
  // then on to the next; the figures gather in the session's storage.
  async function run() {
    const at = Number(new URLSearchParams(location.search).get('moment') || 0);
    const results = at === 0 || new URLSearchParams(location.search).has('only') ? [] : JSON.parse(sessionStorage.getItem('saltlab-bench') || '[]');
    const moment = moments[at];
    page.holdTime();
    enter();
    moment.reach();
    measure(24);  // warm
    const times = measure(120);
    const wholes = measure(30, true);
    const c = document.getElementById('stage');
    results.push({ moment: moment.name, medianMs: median(times), p95Ms: p95(times), wholeMs: median(wholes),
                   width: c.width, height: c.height,
                   firstFrameMs: page.firstFrameMs });
    sessionStorage.setItem('saltlab-bench', JSON.stringify(results));
    // ?moment=N&only: that moment alone, left on the page to look at.
    if (at + 1 < moments.length && !new URLSearchParams(location.search).has('only')) {
      location.search = '?moment=' + (at + 1);
      return;
    }
    out.textContent = `${c.width}x${c.height} device pixels\n` + results.map((r) =>
      `${r.moment.padEnd(24)} median ${r.medianMs.toFixed(2)} ms  p95 ${r.p95Ms.toFixed(2)} ms  whole ${r.wholeMs.toFixed(2)} ms` +
      `  (first frame ${r.firstFrameMs.toFixed(0)} ms after navigation)`).join('\n');
    window.benchResults = { width: c.width, height: c.height, results };
  }

  const wait = () => (page.ready ? run().catch((e) => { out.textContent = 'failed: ' + e.message; window.benchResults = { error: e.message }; })
                                 : setTimeout(wait, 50));
  wait();
})();
