// The browser's classroom transport against a scripted classroom server and
// scripted devices (node, no browser): what the pupil reads for each
// missing or refused device, an unreachable server and a wrong class code;
// a pupil without devices still receives the others; and one peer at a
// time is followed. Exits 1 with what differed.
'use strict';
const assert = require('assert');
const { webcrypto } = require('crypto');
const P = require('../../platform/web/site/classroom_protocol.js');
const C = require('../../platform/web/site/classroom_client.js');

globalThis.MediaStream = class {
  constructor(tracks) { this.tracks = tracks || []; }
  getTracks() { return this.tracks; }
  getVideoTracks() { return this.tracks.filter((t) => t.kind === 'video'); }
  getAudioTracks() { return this.tracks.filter((t) => t.kind === 'audio'); }
  removeTrack(t) { this.tracks = this.tracks.filter((x) => x !== t); }
};
const track = (kind) => ({ kind, stop() {} });
const refusal = (name) => Object.assign(new Error(name), { name });

// Devices that give what `has` says ('ok', 'missing' or 'refused' for each).
function devices(has) {
  return {
    getUserMedia(c) {
      const kinds = [c.video && 'video', c.audio && 'audio'].filter(Boolean);
      if (kinds.some((k) => has[k] === 'refused')) return Promise.reject(refusal('NotAllowedError'));
      if (kinds.some((k) => has[k] === 'missing')) return Promise.reject(refusal('NotFoundError'));
      return Promise.resolve(new MediaStream(kinds.map(track)));
    },
  };
}

// A classroom server in a script: answers each request as `answer` says
// (a function of the request's body), or is not there at all.
function server({ reachable = true, answer = () => null, publishers = [] } = {}) {
  const sent = [];
  const make = () => {
    const s = {
      send(text) {
        const m = JSON.parse(text);
        sent.push(m);
        const reply = (o) => setTimeout(() => s.onmessage && s.onmessage({ data: JSON.stringify(Object.assign({ transaction: m.transaction, session_id: 1 }, o)) }), 1);
        const room = (data, type = 'success') => reply({ janus: type, sender: m.handle_id, plugindata: { plugin: 'janus.plugin.videoroom', data } });
        if (m.janus === 'create') return reply({ janus: 'success', data: { id: 1 } });
        if (m.janus === 'attach') return reply({ janus: 'success', data: { id: 10 + sent.length } });
        if (!m.body) return;
        const scripted = answer(m.body);
        if (scripted) return room(scripted.data, scripted.type);
        if (m.body.request === 'exists') return room({ videoroom: 'success', room: m.body.room, exists: true });
        if (m.body.request === 'join' && m.body.ptype === 'publisher')
          return room({ videoroom: 'joined', room: m.body.room, id: 5, private_id: 6, publishers }, 'event');
      },
      close() {},
    };
    setTimeout(() => (reachable ? s.onopen() : s.onerror()), 1);
    return s;
  };
  return { make, sent };
}

class FakePeer {
  constructor() { this.closed = false; }
  addTransceiver() { return {}; }
  getSenders() { return []; }
  createOffer() { return Promise.resolve({ type: 'offer', sdp: 'v=0' }); }
  setLocalDescription() { return Promise.resolve(); }
  setRemoteDescription() { return Promise.resolve(); }
  createAnswer() { return Promise.resolve({ type: 'answer', sdp: 'v=0' }); }
  getStats() { return Promise.resolve(new Map()); }
  close() { this.closed = true; }
}

function classroom(options) {
  const heard = { lines: [], statuses: [] };
  const c = new C.Classroom(Object.assign({
    url: 'ws://127.0.0.1:1/',
    crypto: webcrypto,
    RTCPeerConnection: FakePeer,
    timing: { reconnectFirstMs: 50, reconnectLongestMs: 200 },
    onLine: (line) => heard.lines.push(line),
    onStatus: (name, detail, retryInMs) => heard.statuses.push({ name, retryInMs }),
  }, options));
  return { c, heard };
}
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  // Each device's fate and what the pupil reads under the frames.
  const cases = [
    { has: { video: 'ok', audio: 'ok' }, line: 'connected', sends: ['audio', 'video'] },
    { has: { video: 'refused', audio: 'refused' }, line: 'connected\n' + C.lines.refused, sends: [] },
    { has: { video: 'missing', audio: 'ok' }, line: 'connected\n' + C.lines.noCamera, sends: ['audio'] },
    { has: { video: 'ok', audio: 'missing' }, line: 'connected\n' + C.lines.noMicrophone, sends: ['video'] },
    { has: { video: 'missing', audio: 'missing' }, line: 'connected\n' + C.lines.noDevices, sends: [] },
    { has: null, line: 'connected\n' + C.lines.insecure, sends: [] },
  ];
  for (const k of cases) {
    const s = server({ publishers: [{ id: 9, display: 'remotevideo' }] });
    const { c, heard } = classroom({ code: '', makeSocket: s.make, mediaDevices: k.has ? devices(k.has) : {} });
    assert.ok(c.join());
    await settle(120);
    const what = JSON.stringify(k.has);
    assert.strictEqual(heard.lines[heard.lines.length - 1], k.line, what);
    const sends = c.media ? c.media.getTracks().map((t) => t.kind).sort() : [];
    assert.deepStrictEqual(sends, k.sends, what + ': what is sent');
    const published = s.sent.some((m) => m.body && m.body.request === 'publish');
    assert.strictEqual(published, k.sends.length > 0, what + ': publishes only what it has');
    // Whatever the devices, the pupil receives the one who publishes.
    assert.ok(s.sent.some((m) => m.body && m.body.ptype === 'subscriber' && m.body.streams[0].feed === 9), what + ': receives');
    c.leave();
  }

  // An unreachable server: the wait before the next try, said in seconds.
  {
    const s = server({ reachable: false });
    const { c, heard } = classroom({ code: '', makeSocket: s.make, mediaDevices: devices({ video: 'ok', audio: 'ok' }) });
    c.join();
    await settle(30);
    const retry = heard.statuses.find((x) => x.name === 'ConnectRetrying');
    assert.ok(retry && retry.retryInMs > 0 && retry.retryInMs <= 50, 'a retry after the first wait');
    assert.strictEqual(heard.lines[heard.lines.length - 1], C.lines.unreachable(1));
    c.leave();
  }

  // A wrong class code: the room's pin refuses it (433), or the server has
  // no room for it and lets nobody make one.
  for (const refuse of [
    (b) => b.request === 'join' && { data: { videoroom: 'event', error_code: 433, error: 'unauthorized' }, type: 'event' },
    (b) => (b.request === 'exists' ? { data: { videoroom: 'success', room: b.room, exists: false } }
            : b.request === 'create' && { data: { videoroom: 'event', error_code: 429, error: 'missing admin key' } }),
  ]) {
    const s = server({ answer: refuse });
    const { c, heard } = classroom({ code: 'not our code', makeSocket: s.make, mediaDevices: devices({ video: 'ok', audio: 'ok' }) });
    c.join();
    await settle(150);
    assert.ok(heard.statuses.some((x) => x.name === 'WrongCode'), 'the code is refused');
    assert.strictEqual(heard.lines[heard.lines.length - 1], C.lines.wrongCode);
    assert.strictEqual(c.session, null, 'it stops trying with that code');
    // The pin it offered is the code's, never the code itself.
    const join = s.sent.find((m) => m.body && m.body.request === 'join');
    if (join) assert.strictEqual(join.body.pin, (await P.classKeys('video chat', 'not our code', webcrypto.subtle)).pin);
  }

  // One peer at a time: the first heard, until silent for the silence time.
  const f = new P.FollowedPeer(2000);
  const steps = [
    ['follows', 1, 0, true], ['follows', 2, 100, false], ['heard', null, 1500], ['follows', 2, 3000, false],
    ['follows', 2, 3600, true], ['gone', 2], ['follows', 1, 3700, true],
  ];
  for (const [op, peer, at, want] of steps) {
    if (op === 'follows') assert.strictEqual(f.follows(peer, at), want, `follows(${peer}, ${at})`);
    else if (op === 'heard') f.heard(at);
    else f.gone(peer);
  }
  console.log('PASS: device lines, unreachable server, wrong code, receiving without devices, one peer at a time');
  process.exit(0);
})().catch((e) => {
  console.error('FAIL: ' + (e.stack || e));
  process.exit(1);
});
