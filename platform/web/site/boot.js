// Starts saltlab in the page, or says plainly why it cannot: a page opened
// as a file, a browser without WebAssembly or canvas. Then the fonts go into
// the module's files (where the desktop has them), the module starts, and
// the stage (stage_view.js) and services (services.js) take over.
(function () {
  'use strict';

  function say(text) {
    const m = document.getElementById('message');
    m.textContent = text;
    m.hidden = false;
  }

  if (location.protocol === 'file:') {
    say('saltlab must be served over http(s), not opened as a file. ' +
        'Serve this folder with a web server (for example: python3 -m http.server --bind 127.0.0.1 8000 ' +
        'in this folder) and open http://127.0.0.1:8000/.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run saltlab: it has no WebAssembly. Please use a current browser.');
    return;
  }
  const canvas = document.getElementById('stage');
  const context = canvas.getContext ? canvas.getContext('2d', { alpha: false }) : null;
  if (!context || typeof ImageData !== 'function') {
    say('This browser cannot run saltlab: it cannot draw on a canvas. Please use a current browser.');
    return;
  }

  // Offline and installable: everything is cached on the first visit.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('saltlab: no offline copy:', e.message));
  }

  function load(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('could not load ' + src));
      document.head.appendChild(s);
    });
  }

  const fonts = fetch('fonts.json').then((r) => r.json()).then((list) => Promise.all(list.map((f) =>
    fetch(f.file).then((r) => {
      if (!r.ok) throw new Error('font ' + f.file + ': ' + r.status);
      return r.arrayBuffer();
    }).then((data) => ({ path: f.path, data: new Uint8Array(data) })))));

  // The page's glue, each script one job, then the module itself.
  const scripts = ['stage_view.js', 'services.js', 'saltlab.js'];
  const started = performance.now();
  // The classroom's scripts in their order (each uses the one before).
  const classroom = load('classroom_settings.js').then(() => load('classroom_protocol.js')).then(() => load('classroom_client.js')).then(() => load('classroom_glue.js'));
  Promise.all([fonts, ...scripts.map(load), classroom])
    .then(([files]) => createSaltlab({
      print: (line) => console.log('saltlab:', line),
      printErr: (line) => console.log('saltlab:', line),
      noInitialRun: true,
      preRun: [(m) => {
        for (const f of files) {
          m.FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')));
          m.FS.writeFile(f.path, f.data);
        }
      }],
    }))
    .then((module) => saltlabPage.start(module, canvas, context, started))
    .catch((e) => {
      console.error('saltlab:', e);
      say('saltlab could not start: ' + e.message);
    });
})();
