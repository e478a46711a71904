// The services a page gives the lessons: new tabs for outside addresses
// (inside the pupil's gesture), the availability monitor's probes by fetch,
// and the web panel as a same-origin frame laid over the canvas, whose links
// go to the lessons' own handler (they open in a new tab, as on the desktop).
window.saltlabPage = window.saltlabPage || {};
(function (page) {
  'use strict';
  const panels = new Map();
  const monitors = new Map();
  const module = () => page.module;

  page.opened = [];  // addresses opened in new tabs (tests)
  page.openTab = function (url) {
    page.opened.push(url);
    const w = window.open(url, '_blank');
    if (w) w.opener = null;  // the new tab cannot reach back into the lessons
    else console.log('saltlab: browser: the new tab was blocked:', url);
  };

  page.absoluteUrl = (path) => new URL(path, document.baseURI).href;

  // ---- the web panel ----
  // Our fonts for the panel's page too, from our own folder.
  const panelFonts = [
    ['DejaVu Sans', 'DejaVuSans.ttf', 'normal', 'normal'],
    ['DejaVu Sans', 'DejaVuSans-Bold.ttf', 'bold', 'normal'],
    ['Liberation Sans', 'LiberationSans-Regular.ttf', 'normal', 'normal'],
    ['Liberation Sans', 'LiberationSans-Bold.ttf', 'bold', 'normal'],
  ].map(([family, file, weight, style]) =>
    `@font-face { font-family: "${family}"; src: url("fonts/${file}"); font-weight: ${weight}; font-style: ${style}; }`).join('\n');

  function panelLoaded(id, frame) {
    let doc = null, href = '';
    try {
      doc = frame.contentDocument;
      href = frame.contentWindow.location.href;
    } catch (_) { /* another origin: nothing to read */ }
    if (doc && doc.head) {
      const style = doc.createElement('style');
      style.textContent = panelFonts;
      doc.head.appendChild(style);
      doc.addEventListener('click', (e) => {
        const link = e.target && e.target.closest ? e.target.closest('a[href]') : null;
        if (!link) return;
        e.preventDefault();
        // Opened (or not) by the lessons, inside this click.
        const cancelled = page.withString(link.href, (at) => module()._saltlab_panel_changing(id, at));
        if (!cancelled) frame.src = link.href;
        page.schedule();
      }, true);
    }
    if (doc && doc.title) page.withString(doc.title, (at) => module()._saltlab_panel_titled(id, at));
    if (doc) {
      // Tab past the page's last element (or Shift+Tab past its first) hands
      // the keyboard back to the stage, which goes on from the panel.
      doc.addEventListener('keydown', (e) => {
        if (e.key !== 'Tab') return;
        const items = focusables(doc);
        const at = items.indexOf(doc.activeElement);
        const out = e.shiftKey ? at <= 0 : at === items.length - 1 || at < 0;
        if (!out) return;
        e.preventDefault();
        page.focusStage();
        module()._saltlab_panel_left(id, e.shiftKey ? 0 : 1);
        page.schedule();
      });
    }
    if (href && href !== 'about:blank') {
      page.withString(href, (at) => module()._saltlab_panel_changed(id, at));
      page.schedule();
    }
  }

  page.panelCreate = function (id) {
    const frame = document.createElement('iframe');
    frame.className = 'panel';
    frame.title = 'Safe practical work';
    frame.hidden = true;
    frame.addEventListener('load', () => panelLoaded(id, frame));
    frame.addEventListener('error', () => page.withString('web panel: the page did not load',
      (at) => module()._saltlab_panel_error(id, at)));
    panels.set(id, frame);
    document.body.appendChild(frame);
  };
  function focusables(doc) {
    return [...doc.querySelectorAll('a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])')];
  }
  page.panelFocus = function (id, forward) {
    const frame = panels.get(id);
    if (!frame) return;
    frame.focus();
    try {
      const items = focusables(frame.contentDocument);
      const item = forward ? items[0] : items[items.length - 1];
      if (item) item.focus();
    } catch (_) { /* not loaded yet: the frame itself has the keyboard */ }
  };
  page.panelPlace = function (id, x, y, w, h) {
    const frame = panels.get(id);
    if (!frame) return;
    Object.assign(frame.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
    frame.hidden = false;
  };
  page.panelLoad = function (id, url) {
    const frame = panels.get(id);
    if (frame) frame.src = url;
  };
  page.panelRemove = function (id) {
    const frame = panels.get(id);
    if (!frame) return;
    panels.delete(id);
    frame.remove();
  };

  // ---- availability ----
  function report(id, available) {
    if (!monitors.has(id)) return;
    module()._saltlab_monitor_report(id, available ? 1 : 0);
    page.schedule();
  }

  page.monitorStart = function (id, url, intervalMs, timeoutMs) {
    const watch = { timer: 0, busy: false };
    watch.probe = function () {
      clearTimeout(watch.timer);
      if (!monitors.has(id) || watch.busy) return;
      if (navigator.onLine === false) {
        report(id, false);
        watch.timer = setTimeout(watch.probe, intervalMs);
        return;
      }
      watch.busy = true;
      const abort = new AbortController();
      const deadline = setTimeout(() => abort.abort(), timeoutMs);
      // Any answer counts: an address of another origin answers opaquely.
      fetch(url, { method: 'HEAD', mode: 'no-cors', cache: 'no-store', credentials: 'omit', signal: abort.signal })
        .then(() => true, () => false)
        .then((ok) => {
          clearTimeout(deadline);
          watch.busy = false;
          report(id, ok);
          if (monitors.has(id)) watch.timer = setTimeout(watch.probe, intervalMs);
        });
    };
    monitors.set(id, watch);
    // Never inside start(): from the event loop, as the desktop's.
    watch.timer = setTimeout(watch.probe, 0);
  };
  page.monitorStop = function (id) {
    const watch = monitors.get(id);
    if (!watch) return;
    clearTimeout(watch.timer);
    monitors.delete(id);
  };
  window.addEventListener('offline', () => { for (const id of monitors.keys()) report(id, false); });
  window.addEventListener('online', () => { for (const w of monitors.values()) w.probe(); });
})(window.saltlabPage);
