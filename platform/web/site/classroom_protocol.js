// The classroom server's signalling as the browser speaks it: the same
// messages the desktop client sends (platform/services/janus_messages.*),
// what comes back checked field by field with the same limits before
// anything acts on it, the room and pin of a group and class code derived
// exactly as the desktop derives them (platform/services/class_code.*), the
// same wait before connecting again, and the same rule of following one
// peer at a time. No browser object is touched here: node runs it in tests.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.SaltlabClassroomProtocol = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  const kPlugin = 'janus.plugin.videoroom';
  const kMaxServerMessage = 64 * 1024;
  const kMaxSdp = 32 * 1024;
  const kMaxPublishers = 64;
  const kMaxText = 256;
  const kMaxId = 2 ** 53 - 1;
  const kMaxIdBig = (1n << 53n) - 1n;
  const kMinCodeCharacters = 4;
  const kMaxCodeCharacters = 32;
  // The derivation's constants: part of the protocol, as on the desktop.
  const kIterations = 20000;
  const kSaltPrefix = 'saltlab class code v1\0';

  const utf8 = new TextEncoder();
  const bytesOf = (s) => utf8.encode(s).length;

  // ---- the room and pin of a class ----

  // FNV-1a over the name's bytes, folded into 1 .. 2^53 - 1.
  function roomOf(groupName) {
    let h = 14695981039346656037n;
    const mask = (1n << 64n) - 1n;
    for (const c of utf8.encode(groupName)) {
      h ^= BigInt(c);
      h = (h * 1099511628211n) & mask;
    }
    const room = (h ^ (h >> 53n)) & kMaxIdBig;
    return Number(room === 0n ? 1n : room);
  }

  // Spaces around dropped, basic Latin letters in lower case; null when
  // neither empty nor 4 to 32 characters.
  function normalisedClassCode(typed) {
    const t = String(typed).replace(/^[ \t\n\r\v\f]+|[ \t\n\r\v\f]+$/g, '');
    if (t === '') return '';
    const characters = [...t].length;
    if (characters < kMinCodeCharacters || characters > kMaxCodeCharacters) return null;
    return t.replace(/[A-Z]/g, (c) => c.toLowerCase());
  }

  // {room, pin} of `group` with `code` (normalised): PBKDF2 with
  // HMAC-SHA-256 through the platform's own cryptography (`subtle`: the
  // browser's crypto.subtle, or node's webcrypto.subtle).
  async function classKeys(group, code, subtle) {
    if (code === '') return { room: roomOf(group), pin: '' };
    const salt = new Uint8Array([...utf8.encode(kSaltPrefix), ...utf8.encode(group)]);
    const key = await subtle.importKey('raw', utf8.encode(code), 'PBKDF2', false, ['deriveBits']);
    const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: kIterations }, key, 64 * 8);
    const d = new Uint8Array(bits);
    const hex = [...d.subarray(32, 48)].map((b) => b.toString(16).padStart(2, '0')).join('');
    let n = 0n;
    for (const b of d.subarray(48, 56)) n = (n << 8n) | BigInt(b);
    return { room: Number(1n + (n % kMaxIdBig)), pin: hex };
  }

  // ---- waiting and following ----

  // first * 2^(failures-1), at most `longest`, shortened at random by up
  // to a fifth (`random01` in [0, 1]).
  function reconnectWaitMs(failures, first, longest, random01) {
    const f = Math.min(Math.max(failures, 1), 30);
    const wait = Math.min(first * 2 ** (f - 1), longest);
    return wait * (1 - 0.2 * Math.min(Math.max(random01, 0), 1));
  }

  // The remote view follows one peer at a time: the first heard, until it
  // has been silent for `silenceMs`; a peer known gone gives way at once.
  class FollowedPeer {
    constructor(silenceMs) {
      this.silenceMs = silenceMs;
      this.peer = null;
      this.lastHeard = 0;
    }
    // Whether what `peer` sent at `nowMs` belongs to the one followed (it
    // becomes that one when the place is free).
    follows(peer, nowMs) {
      if (this.peer === peer) return true;
      if (this.peer !== null && nowMs - this.lastHeard < this.silenceMs) return false;
      this.peer = peer;
      this.lastHeard = nowMs;
      return true;
    }
    heard(nowMs) { this.lastHeard = nowMs; }
    gone(peer) { if (this.peer === peer) this.peer = null; }
    expire(nowMs) {
      if (this.peer === null || nowMs - this.lastHeard < this.silenceMs) return false;
      this.peer = null;
      return true;
    }
    followed() { return this.peer; }
  }

  // ---- what comes from the server ----

  class Refused extends Error {}

  // Reads the fields of one object; the first wrong one refuses the message.
  class Fields {
    constructor(object, where) { this.o = object; this.where = where; }
    has(key) { return Object.prototype.hasOwnProperty.call(this.o, key); }
    fail(key, what) { throw new Refused(this.where + key + ': ' + what); }
    id(key, required = false) {
      if (!this.has(key)) return required ? this.fail(key, 'missing') : 0;
      const v = this.o[key];
      if (typeof v !== 'number' || !Number.isInteger(v) || v < 1 || v > kMaxId) this.fail(key, 'not an identifier');
      return v;
    }
    integer(key) {
      if (!this.has(key)) return 0;
      const v = this.o[key];
      if (typeof v !== 'number' || !Number.isInteger(v) || v < -1000000 || v > 1000000) this.fail(key, 'not a small whole number');
      return v;
    }
    text(key, longest = kMaxText, required = false) {
      if (!this.has(key)) return required ? this.fail(key, 'missing') : '';
      const v = this.o[key];
      if (typeof v !== 'string') this.fail(key, 'not text');
      if (bytesOf(v) > longest) this.fail(key, 'too long');
      return v;
    }
    boolean(key) {
      if (!this.has(key)) return null;
      const v = this.o[key];
      if (typeof v !== 'boolean') this.fail(key, 'not true or false');
      return v;
    }
    object(key, required = false) {
      if (!this.has(key)) return required ? this.fail(key, 'missing') : null;
      const v = this.o[key];
      if (v === null || typeof v !== 'object' || Array.isArray(v)) this.fail(key, 'not an object');
      return v;
    }
  }

  function departure(f, key) {
    if (!f.has(key)) return { who: null, self: false };
    if (f.o[key] === 'ok') return { who: null, self: true };
    return { who: f.id(key), self: false };
  }

  function publishers(v) {
    if (v === undefined) return [];
    if (!Array.isArray(v) || v.length > kMaxPublishers) throw new Refused('publishers: not a list of at most ' + kMaxPublishers);
    return v.map((entry) => {
      if (entry === null || typeof entry !== 'object' || Array.isArray(entry)) throw new Refused('publishers: an entry is not an object');
      const f = new Fields(entry, 'publisher ');
      return { id: f.id('id', true), display: f.text('display') };
    });
  }

  const kRoomKinds = { joined: 'joined', event: 'event', attached: 'attached', success: 'success', destroyed: 'destroyed' };

  function roomData(pluginData) {
    const outer = new Fields(pluginData, 'plugindata ');
    if (outer.text('plugin', kMaxText, true) !== kPlugin) throw new Refused('plugindata plugin: not the video room');
    const data = outer.object('data', true);
    const f = new Fields(data, 'videoroom ');
    const what = f.text('videoroom');
    const r = {
      what: Object.prototype.hasOwnProperty.call(kRoomKinds, what) ? kRoomKinds[what] : 'other',
      room: f.id('room'),
      id: f.id('id'),
      privateId: f.id('private_id'),
    };
    const unpublished = departure(f, 'unpublished');
    const leaving = departure(f, 'leaving');
    r.unpublished = unpublished.who;
    r.leaving = leaving.who;
    r.selfLeft = leaving.self;
    r.selfGone = unpublished.self || leaving.self;
    r.configured = f.text('configured') === 'ok';
    r.started = f.text('started') === 'ok';
    r.exists = f.boolean('exists');
    r.errorCode = f.integer('error_code');
    r.error = f.text('error');
    if (r.what === 'joined' && (r.room === 0 || r.id === 0)) throw new Refused('videoroom joined: without room or id');
    r.publishers = publishers(data.publishers);
    return r;
  }

  function jsep(o) {
    const f = new Fields(o, 'jsep ');
    const type = f.text('type', kMaxText, true);
    const sdp = f.text('sdp', kMaxSdp, true);
    if (type !== 'offer' && type !== 'answer') throw new Refused('jsep type: neither offer nor answer');
    if (sdp === '') throw new Refused('jsep sdp: empty');
    return { type, sdp };
  }

  const kKinds = ['success', 'error', 'ack', 'event', 'webrtcup', 'media', 'hangup', 'slowlink', 'detached', 'timeout', 'trickle'];

  // {message} or {why}: the same checks as the desktop client's.
  function parseServerMessage(text) {
    try {
      if (bytesOf(text) > kMaxServerMessage) throw new Refused('oversized (' + bytesOf(text) + ' bytes)');
      let doc;
      try {
        doc = JSON.parse(text);
      } catch (e) {
        throw new Refused('not JSON: ' + e.message);
      }
      if (doc === null || typeof doc !== 'object' || Array.isArray(doc)) throw new Refused('not a JSON object');
      const f = new Fields(doc, '');
      const kind = f.text('janus', kMaxText, true);
      if (!kKinds.includes(kind)) throw new Refused('unexpected kind of message "' + kind.slice(0, 32) + '"');
      const m = {
        type: kind,
        transaction: f.text('transaction'),
        session: f.id('session_id'),
        sender: f.id('sender'),
        dataId: 0,
        errorCode: 0,
        reason: '',
        room: null,
        jsep: null,
      };
      const data = f.object('data');
      if (data) m.dataId = new Fields(data, 'data ').id('id');
      if (kind === 'error') {
        const ef = new Fields(f.object('error', true), 'error ');
        m.errorCode = ef.integer('code');
        m.reason = ef.text('reason');
      }
      if (kind === 'hangup') m.reason = f.text('reason');
      if (kind === 'media') {
        m.mediaType = f.text('type');
        m.receiving = f.boolean('receiving') || false;
      }
      const pluginData = f.object('plugindata', kind === 'event');
      if (pluginData) m.room = roomData(pluginData);
      const j = f.object('jsep');
      if (j) m.jsep = jsep(j);
      return { message: m };
    } catch (e) {
      if (e instanceof Refused) return { why: e.message };
      throw e;
    }
  }

  // ---- what we send ----

  function base(kind, session, handle, transaction) {
    const o = { janus: kind, transaction };
    if (session) o.session_id = session;
    if (handle) o.handle_id = handle;
    return o;
  }
  function message(session, handle, transaction, body, jsepType, sdp) {
    const o = base('message', session, handle, transaction);
    o.body = body;
    if (jsepType) o.jsep = { type: jsepType, sdp };
    return JSON.stringify(o);
  }
  const send = {
    createSession: (t) => JSON.stringify(base('create', 0, 0, t)),
    keepalive: (s, t) => JSON.stringify(base('keepalive', s, 0, t)),
    attachVideoRoom: (s, t) => JSON.stringify(Object.assign(base('attach', s, 0, t), { plugin: kPlugin })),
    detachHandle: (s, h, t) => JSON.stringify(base('detach', s, h, t)),
    roomExists: (s, h, t, room) => message(s, h, t, { request: 'exists', room }),
    createRoom: (s, h, t, room, description, publishers, pin, secret) => {
      const body = {
        request: 'create', room, description, publishers, is_private: true, require_pvtid: true, permanent: false,
        bitrate: 256000, fir_freq: 1, audiocodec: 'opus', videocodec: 'vp8',
      };
      if (pin) body.pin = pin;
      if (secret) body.secret = secret;
      return message(s, h, t, body);
    },
    joinAsPublisher: (s, h, t, room, pin) => {
      const body = { request: 'join', ptype: 'publisher', room };
      if (pin) body.pin = pin;
      return message(s, h, t, body);
    },
    publish: (s, h, t, audio, video, display, sdp) =>
      message(s, h, t, { request: 'publish', audio, video, display }, 'offer', sdp),
    unpublish: (s, h, t) => message(s, h, t, { request: 'unpublish' }),
    joinAsSubscriber: (s, h, t, room, feed, privateId, pin) => {
      const body = { request: 'join', ptype: 'subscriber', room, streams: [{ feed }] };
      if (privateId) body.private_id = privateId;
      if (pin) body.pin = pin;
      return message(s, h, t, body);
    },
    startSubscription: (s, h, t, sdp) => message(s, h, t, { request: 'start' }, 'answer', sdp),
    trickle: (s, h, t, mline, candidate) => {
      const o = base('trickle', s, h, t);
      o.candidate = candidate ? { candidate, sdpMLineIndex: mline } : { completed: true };
      return JSON.stringify(o);
    },
  };

  return {
    kMaxServerMessage, kMaxSdp, kMaxPublishers, kMaxText, kMaxId,
    roomOf, normalisedClassCode, classKeys, reconnectWaitMs, FollowedPeer, parseServerMessage, send,
  };
});
