// The classroom of the lessons in the page: what the module asks
// (platform/web/classroom_library.js) done with the classroom transport
// (classroom_client.js), and its reports handed back to the module. The
// video views are <video> elements over the canvas, where the module says
// its video displays are.
window.saltlabClassroom = window.saltlabClassroom || {};
(function (glue) {
  'use strict';
  const page = () => window.saltlabPage;
  const module = () => page().module;
  const rooms = new Map();   // connection id -> Classroom
  const videos = new Map();  // view id -> {element, connection, local}

  glue.reports = [];  // what the module was told, in order (tests)

  function report(id, name, detail, retryInMs) {
    if (!rooms.has(id)) return;
    glue.reports.push(name);
    console.log('media: ' + name + (detail ? ': ' + detail : ''));
    page().withString(name, (n) => page().withString(detail || '', (d) =>
      module()._saltlab_classroom_report(id, n, d, retryInMs || 0)));
    page().schedule();
  }

  function attach(v) {
    const c = rooms.get(v.connection);
    if (!c) return;
    if (v.local) {
      const tracks = c.media ? c.media.getVideoTracks() : [];
      const stream = tracks.length ? new MediaStream(tracks) : null;
      if (stream && !v.element.srcObject) v.element.srcObject = stream;
    } else {
      c.o.views.remote = v.element;
      c.shown = undefined;  // shown again into this element
    }
  }

  glue.connect = function (id, url, turnUrl, turnUser, turnPassword) {
    const turn = turnUrl ? Object.assign({ urls: turnUrl }, turnUser ? { username: turnUser, credential: turnPassword } : {}) : null;
    const c = new SaltlabClassroomClient.Classroom({
      url,
      turn,
      views: {},
      onStatus: (name, detail, retryInMs) => report(id, name, detail, retryInMs),
    });
    rooms.set(id, c);
    if (!c.connect()) return;
    // What the devices gave, before the room is reported (the module asks then).
    c.devices.then(() => {
      if (!rooms.has(id)) return;
      const camera = !!(c.media && c.media.getVideoTracks().length);
      const microphone = !!(c.media && c.media.getAudioTracks().length);
      page().withString(c.cameraLine || '', (note) =>
        module()._saltlab_classroom_devices(id, camera ? 1 : 0, microphone ? 1 : 0, note));
      for (const v of videos.values()) if (v.connection === id) attach(v);
    });
  };
  glue.enter = (id, group, code) => { const c = rooms.get(id); if (c) c.enter(group, code); };
  glue.publish = function (id, name, camera, microphone) {
    const c = rooms.get(id);
    if (!c) return;
    // Only what the lessons attached is sent.
    if (c.media) for (const t of c.media.getTracks()) if ((t.kind === 'video' && !camera) || (t.kind === 'audio' && !microphone)) {
      c.media.removeTrack(t);
      t.stop();
    }
    c.publish(name);
  };
  glue.play = (id, name) => { const c = rooms.get(id); if (c) c.play(name); };
  glue.leave = function (id) {
    const c = rooms.get(id);
    if (!c) return;
    rooms.delete(id);
    c.leave();
  };

  glue.view = function (view, connection, local) {
    const element = document.createElement('video');
    element.autoplay = true;
    element.playsInline = true;
    element.muted = local;  // never the pupil's own microphone back
    element.className = 'classroom-view';
    element.setAttribute('aria-label', local ? 'your camera' : 'video from the classroom');
    element.hidden = true;
    Object.assign(element.style, { position: 'absolute', objectFit: 'fill', pointerEvents: 'none', background: 'transparent' });
    document.body.appendChild(element);
    const v = { element, connection, local };
    videos.set(view, v);
    attach(v);
  };
  glue.viewPlace = function (view, x, y, w, h, shown) {
    const v = videos.get(view);
    if (!v) return;
    Object.assign(v.element.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
    v.element.hidden = !shown;
  };
  glue.viewRemove = function (view) {
    const v = videos.get(view);
    if (!v) return;
    videos.delete(view);
    v.element.srcObject = null;
    v.element.remove();
  };
  // ---- text fields (the class code) ----
  const fields = new Map();
  glue.textCreate = function (id, name, max) {
    const input = document.createElement('input');
    input.type = 'text';
    input.className = 'stage-field';
    input.maxLength = max;
    input.setAttribute('aria-label', name);
    input.autocomplete = 'off';
    input.autocapitalize = 'none';
    input.spellcheck = false;
    input.hidden = true;
    Object.assign(input.style, { position: 'absolute', boxSizing: 'border-box', margin: '0', padding: '0 0.2em',
                                 border: '1px solid #505050', background: '#fff', color: '#000', touchAction: 'manipulation' });
    input.addEventListener('keydown', (e) => {
      e.stopPropagation();  // typing is the field's, not the stage's
      if (e.key !== 'Enter') return;
      e.preventDefault();
      module()._saltlab_text_submitted(id);
      page().schedule();
    });
    document.body.appendChild(input);
    fields.set(id, input);
  };
  glue.textPlace = function (id, x, y, w, h, font) {
    const input = fields.get(id);
    if (!input) return;
    // At least 24 CSS pixels tall, for a finger (it grows downwards).
    Object.assign(input.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: Math.max(h, 24) + 'px',
                                 fontSize: Math.max(font, 12) + 'px' });
    input.hidden = false;
  };
  glue.textGet = (id) => (fields.has(id) ? fields.get(id).value : '');
  glue.textSet = (id, text) => { if (fields.has(id)) fields.get(id).value = text; };
  glue.textEnable = (id, enabled) => { if (fields.has(id)) fields.get(id).disabled = !enabled; };
  glue.textRemove = function (id) {
    const input = fields.get(id);
    if (!input) return;
    fields.delete(id);
    input.remove();
  };

  glue.rooms = rooms;  // tests
  glue.videos = videos;
})(window.saltlabClassroom);
