// The classroom in a browser: a pupil meets the class through the classroom
// server, in the room of the group and class code, as the desktop client
// does (platform/services/server_media.cpp): one WebSocket session with its
// keepalives and a growing wait before each new try; one place in the room
// (made where the server lets us, behind the code's pin); one peer
// connection publishing the camera and microphone as "remotevideo", and one
// per other publisher of that name, of which one at a time is shown.
// Only what a browser alone can do is done here in its own way: the
// WebSocket, the camera and microphone (asked for when the pupil joins),
// the peer connections and the <video> elements.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./classroom_protocol.js'));
  else root.SaltlabClassroomClient = factory(root.SaltlabClassroomProtocol);
})(typeof self !== 'undefined' ? self : this, function (P) {
  'use strict';

  const kGroup = 'video chat';
  const kStream = 'remotevideo';
  const kRoomPublishers = 40;
  const kRenegotiateMs = 2000;

  const kDefaults = {
    reconnectFirstMs: 500,
    reconnectLongestMs: 30000,
    keepaliveMs: 25000,
    answerTimeoutMs: 10000,
    lastedMs: 30000,
    silenceMs: 2000,
  };

  // The lines a pupil reads (and hears) under the frames; those the desktop
  // also writes are its words.
  const lines = {
    noServer: 'this classroom needs a classroom server, and none is set up for this web page',
    joining: 'joining...',
    connected: 'connected',
    unreachable: (s) => 'the classroom server cannot be reached: trying again in ' + s + ' s',
    wrongCode: 'the class code is wrong',
    badCode: 'a class code has 4 to 32 characters',
    noCamera: 'no camera found: others will hear you but not see you',
    noMicrophone: 'no microphone found: others will see you but not hear you',
    noDevices: 'no camera or microphone found: you can see and hear the others',
    refused: 'the camera and microphone were not allowed: you can see and hear the others',
    insecure: 'this page is not served over https, so the browser gives it no camera or microphone',
    insecureCode: 'this page is not served over https, so a class with a code cannot be joined from it',
  };

  // Reports come from the event loop, never from inside the call that caused them.
  const later = (fn) => setTimeout(fn, 0);
  const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

  // ---- the session ----

  class ServerSession {
    constructor(url, timing, makeSocket) {
      this.url = url;
      this.t = timing;
      this.makeSocket = makeSocket;
      this.socket = null;
      this.session = 0;
      this.next = 1;
      this.failures = 0;
      this.pending = new Map();
      this.handles = new Map();
      this.stopped = false;
      this.onUp = this.onDown = this.onRetrying = null;
      this.watchdog = null;
      this.keepalive = null;
      this.reconnect = null;
    }
    up() { return this.session !== 0; }
    transaction() { return 't' + this.next++; }

    start() {
      if (this.socket || this.reconnect) return;
      this.watchdog = setInterval(() => this.checkAnswers(), 1000);
      this.open();
    }
    stop() {
      this.stopped = true;
      clearInterval(this.watchdog);
      clearTimeout(this.reconnect);
      clearInterval(this.keepalive);
      if (this.socket) {
        const s = this.socket;
        this.socket = null;
        s.onopen = s.onclose = s.onerror = s.onmessage = null;
        s.close();
      }
    }

    open() {
      this.reconnect = null;
      let s;
      try {
        s = this.makeSocket(this.url, 'janus-protocol');
      } catch (e) {
        this.socket = { close() {} };
        return this.lost('cannot open ' + this.url + ': ' + e.message);
      }
      this.socket = s;
      this.openedAt = now();
      s.onopen = () => this.createSession();
      s.onclose = () => this.lost('the connection closed');
      s.onerror = () => this.lost('the connection failed');
      s.onmessage = (e) => {
        if (typeof e.data === 'string') this.received(e.data);
        else console.log('media: classroom server: ignored a binary message');
      };
    }

    createSession() {
      const t = this.transaction();
      this.pending.set(t, {
        handle: 0, sentAt: now(), acknowledged: false,
        reply: (m) => {
          if (m.type !== 'success' || !m.dataId) return this.lost('the server refused a session: ' + m.reason);
          this.session = m.dataId;
          this.upAt = now();
          this.keepalive = setInterval(() => this.send(0, (s, t) => P.send.keepalive(s, t)), this.t.keepaliveMs);
          console.log('media: classroom server: session up');
          if (this.onUp) this.onUp();
        },
      });
      this.socket.send(P.send.createSession(t));
    }

    // Gives up the socket and its session; connects again after a while.
    lost(why) {
      if (!this.socket) return;
      const wasUp = this.session !== 0;
      console.log('media: classroom server lost: ' + why);
      const s = this.socket;
      this.socket = null;
      s.onopen = s.onclose = s.onerror = s.onmessage = null;
      try { s.close(); } catch (e) { /* closed already */ }
      this.session = 0;
      this.pending.clear();
      this.handles.clear();
      clearInterval(this.keepalive);
      // Only a session that lasted shows the server is back.
      if (wasUp && now() - this.upAt >= this.t.lastedMs) this.failures = 0;
      ++this.failures;
      if (!this.stopped) {
        const wait = P.reconnectWaitMs(this.failures, this.t.reconnectFirstMs, this.t.reconnectLongestMs, Math.random());
        this.reconnect = setTimeout(() => this.open(), wait);
        if (this.onRetrying) this.onRetrying(wait);
      }
      if (wasUp && this.onDown) this.onDown();
    }

    received(text) {
      const parsed = P.parseServerMessage(text);
      if (!parsed.message) return console.log('media: classroom server: ignored a message: ' + parsed.why);
      const m = parsed.message;
      if (m.session && this.session && m.session !== this.session)
        return console.log('media: classroom server: ignored a message of another session');
      if (m.type === 'timeout') return this.lost('the server ended the session');
      const p = m.transaction ? this.pending.get(m.transaction) : undefined;
      if (p) {
        if (m.type === 'ack') {
          p.acknowledged = true;
          if (!p.reply) this.pending.delete(m.transaction);
          return;
        }
        this.pending.delete(m.transaction);
        if (p.reply) p.reply(m);
        return;
      }
      if (m.type === 'ack') return;
      const h = m.sender ? this.handles.get(m.sender) : undefined;
      if (!h) return console.log('media: classroom server: ignored an unexpected message (' + text.slice(0, 80) + ')');
      if (m.type === 'detached') this.handles.delete(m.sender);
      h(m);
    }

    send(handle, build, reply) {
      if (!this.socket || !this.session) return;
      const t = this.transaction();
      this.pending.set(t, { handle, reply, sentAt: now(), acknowledged: false });
      this.socket.send(build(this.session, t));
    }

    attach(attached, events) {
      this.send(0, (s, t) => P.send.attachVideoRoom(s, t), (m) => {
        if (m.type !== 'success' || !m.dataId) return this.lost('the server gave no handle on its video rooms: ' + m.reason);
        this.handles.set(m.dataId, events);
        attached(m.dataId);
      });
    }
    detach(handle) {
      if (!this.handles.delete(handle)) return;
      this.send(handle, (s, t) => P.send.detachHandle(s, handle, t));
    }

    checkAnswers() {
      const t = now();
      if (this.socket && !this.session && this.pending.size === 0 && t - this.openedAt > this.t.answerTimeoutMs)
        return this.lost('no answer to the connection for ' + this.t.answerTimeoutMs / 1000 + ' s');
      for (const p of this.pending.values()) {
        const limit = this.t.answerTimeoutMs * (p.acknowledged ? 3 : 1);
        if (t - p.sentAt > limit) return this.lost('no answer to a request for ' + limit / 1000 + ' s');
      }
    }
  }

  function why(m) {
    if (m.type === 'error') return 'error ' + m.errorCode + ' ' + m.reason;
    if (m.room && m.room.errorCode) return 'error ' + m.room.errorCode + ' ' + m.room.error;
    return 'an unexpected answer';
  }

  function randomSecret(cryptoObject) {
    const raw = new Uint8Array(24);
    cryptoObject.getRandomValues(raw);
    return [...raw].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  // ---- the classroom ----

  // `options`: url (the classroom server), turn (an ICE server entry or
  // null), code (as typed), views {local, remote} (<video> elements),
  // onLine(line, detail) (what the pupil reads and hears), onStatus(name,
  // detail) (the same reports as the desktop's media service), and for
  // tests: timing, makeSocket, getUserMedia, RTCPeerConnection, crypto.
  class Classroom {
    constructor(options) {
      this.o = options;
      this.t = Object.assign({}, kDefaults, options.timing || {});
      this.crypto = options.crypto || globalThis.crypto;
      this.Peer = options.RTCPeerConnection || globalThis.RTCPeerConnection;
      this.line = '';
      this.cameraLine = '';
      this.joined = false;
      this.handle = 0;
      this.id = 0;
      this.privateId = 0;
      this.entering = false;
      this.retryPending = false;
      this.memberFailures = 0;
      this.publishers = new Map();
      this.subscriptions = new Map();
      this.follower = new P.FollowedPeer(this.t.silenceMs);
      this.shown = null;
      this.publication = null;
      this.media = null;
      this.secret = randomSecret(this.crypto);
      this.stats = { joinedAt: 0, firstPictureAt: 0, framesShown: 0 };
    }

    say(line, camera = this.cameraLine) {
      if (line === this.line && camera === this.cameraLine) return;
      const lineNew = line !== this.line, cameraNew = camera !== this.cameraLine && camera !== '';
      this.line = line;
      this.cameraLine = camera;
      if (this.o.onLine) this.o.onLine(camera ? line + '\n' + camera : line, { lineNew, cameraNew, line, camera });
    }
    status(name, detail = '', retryInMs = 0) {
      if (this.o.onStatus) this.o.onStatus(name, detail, retryInMs);
    }

    // The joining button of a page without the lessons: checks the code,
    // then connects, enters the room, publishes and plays "remotevideo".
    join() {
      if (this.session) return false;
      const code = P.normalisedClassCode(this.o.code || '');
      if (code === null) {
        this.say(lines.badCode, '');
        return false;
      }
      if (!this.connect()) return false;
      this.enter(kGroup, code);
      this.publish(kStream);
      this.play(kStream);
      return true;
    }

    // Asks for the camera and microphone (the pupil has just pressed the
    // joining button) and connects; keeps connecting until left. Whether
    // there is a server to connect to.
    connect() {
      if (this.session) return true;
      if (!this.o.url) {
        this.say(lines.noServer, '');
        later(() => this.status('ConnectFailed', 'no classroom server is set up'));
        return false;
      }
      this.say(lines.joining, '');
      this.devices = this.askForDevices();
      this.session = new ServerSession(this.o.url, this.t,
                                       this.o.makeSocket || ((url, protocol) => new WebSocket(url, protocol)));
      this.session.onUp = () => {
        this.status(this.everUp ? 'Reconnected' : 'ConnectSucceeded', this.o.url);
        if (this.everUp) this.say(this.joined ? lines.connected : lines.joining);
        this.everUp = true;
        if (this.room) this.enter();
      };
      this.session.onDown = () => this.lost();
      this.session.onRetrying = (waitMs) => {
        this.status('ConnectRetrying', 'classroom server unreachable', waitMs);
        this.say(lines.unreachable(Math.max(1, Math.ceil(waitMs / 1000))));
      };
      this.session.start();
      this.followTimer = setInterval(() => this.watchFeeds(), 100);
      return true;
    }

    // Into the room of `group` with `code` (normalised), once the session
    // is up; again after every loss.
    enter(group, code) {
      if (group !== undefined) {
        if (this.group !== undefined) return;
        this.group = group;
        this.code = code;
        const derive = this.crypto && this.crypto.subtle ? P.classKeys(group, code, this.crypto.subtle)
          : code === '' ? Promise.resolve({ room: P.roomOf(group), pin: '' })
          : Promise.reject(new Error('no cryptography'));
        derive.then((keys) => {
          if (!this.session) return;
          this.room = keys.room;
          this.pin = keys.pin;
          this.enter();
        }, () => this.say(lines.insecureCode, ''));
        return;
      }
      if (this.entering || this.joined || !this.session || !this.session.up() || !this.room) return;
      this.entering = true;
      const session = this.session;
      session.attach((handle) => {
        if (session !== this.session) return;
        this.handle = handle;
        session.send(handle, (s, t) => P.send.roomExists(s, handle, t, this.room), (m) => {
          if (m.room && m.room.exists === true) return this.joinRoom();
          if (m.room && m.room.exists === false) return this.createRoom();
          this.retry('cannot ask for room ' + this.room + ': ' + why(m));
        });
      }, (m) => this.event(m));
    }

    publish(name) {
      this.published = name;
      if (this.joined) this.startPublishing();
    }

    play(name) {
      this.played = name;
      later(() => { if (this.played && this.shown === null) this.status('NobodyElse', ''); });
      this.publishersChanged();
    }

    leave() {
      clearInterval(this.followTimer);
      this.dropPublication();
      for (const s of this.subscriptions.values()) s.close();
      this.subscriptions.clear();
      if (this.session) this.session.stop();
      this.session = null;
      this.group = undefined;
      this.room = 0;
      this.reportedIn = false;
      if (this.media) for (const track of this.media.getTracks()) track.stop();
      this.media = null;
      this.show(null);
    }

    // The camera and microphone, asked for together (one question to the
    // pupil); where one is missing, each alone. What cannot be had is
    // said, and the pupil still sees and hears the others.
    async askForDevices() {
      const md = this.o.mediaDevices || (typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined);
      if (!md || !md.getUserMedia) {
        this.cameraLine = lines.insecure;
        return;
      }
      const video = { width: { ideal: 160 }, height: { ideal: 120 }, frameRate: { ideal: 15, max: 15 } };
      const ask = (c) => md.getUserMedia(c).then((s) => ({ s }), (e) => ({ e }));
      let got = await ask({ video, audio: true });
      let missing = '';
      if (got.e && got.e.name === 'NotAllowedError') {
        missing = lines.refused;
      } else if (got.e) {
        const cam = await ask({ video });
        const mic = cam.e && cam.e.name === 'NotAllowedError' ? cam : await ask({ audio: true });
        const tracks = [...(cam.s ? cam.s.getTracks() : []), ...(mic.s ? mic.s.getTracks() : [])];
        got = { s: tracks.length ? new MediaStream(tracks) : null };
        missing = cam.e && mic.e ? (cam.e.name === 'NotAllowedError' ? lines.refused : lines.noDevices)
                  : cam.e ? lines.noCamera : mic.e ? lines.noMicrophone : '';
      }
      this.media = got.s || null;
      this.cameraLine = missing;
      if (this.o.views && this.o.views.local && this.media && this.media.getVideoTracks().length) {
        this.o.views.local.muted = true;
        this.o.views.local.srcObject = new MediaStream(this.media.getVideoTracks());
      }
    }

    // ---- our place in the room ----

    createRoom() {
      const h = this.handle;
      this.session.send(h, (s, t) => P.send.createRoom(s, h, t, this.room, kGroup, kRoomPublishers, this.pin, this.secret), (m) => {
        const made = m.room && (m.room.errorCode === 0 || m.room.errorCode === 427) && m.type === 'success';
        if (made) return this.joinRoom();
        this.retry('the server has no room ' + this.room + ' for this class code and lets nobody make one (' + why(m) + ')');
        if (this.code) this.wrongCode();
      });
    }

    joinRoom() {
      const h = this.handle;
      this.session.send(h, (s, t) => P.send.joinAsPublisher(s, h, t, this.room, this.pin), (m) => {
        if (!m.room || m.room.what !== 'joined') {
          this.retry('cannot join room ' + this.room + ': ' + why(m));
          if (m.room && m.room.errorCode === 433) this.wrongCode();
          return;
        }
        this.id = m.room.id;
        this.privateId = m.room.privateId;
        this.joined = true;
        this.entering = false;
        this.memberFailures = 0;
        console.log('media: in room ' + this.room + ' as ' + this.id);
        for (const p of m.room.publishers) this.addPublisher(p);
        const handle = this.handle;
        // What the devices gave is known before the room is reported.
        this.devices.then(() => {
          if (!this.joined || this.handle !== handle) return;
          if (!this.stats.joinedAt) this.stats.joinedAt = now();
          if (!this.reportedIn) this.status('StreamConnected', 'room ' + this.room);
          this.reportedIn = true;
          this.say(lines.connected);
          if (this.published) this.startPublishing();
          this.publishersChanged();
        });
      });
    }

    wrongCode() {
      this.status('WrongCode', 'class code refused');
      this.leave();
      this.say(lines.wrongCode, '');
    }

    event(m) {
      if (m.type === 'detached') {
        const was = this.joined;
        this.handle = 0;
        this.lost();
        if (was) this.retry('the server let go of our place in the room');
        return;
      }
      if (m.room && this.joined && (m.room.what === 'destroyed' || m.room.selfLeft))
        return this.rejoin(m.room.what === 'destroyed' ? 'the room was destroyed' : 'we were sent out of the room');
      if (m.type === 'hangup' && this.publication) return this.rejoin('our publication hung up: ' + m.reason);
      if (!m.room || m.type !== 'event') return;
      let changed = false;
      for (const p of m.room.publishers) changed = this.addPublisher(p) || changed;
      for (const gone of [m.room.unpublished, m.room.leaving]) if (gone) changed = this.publishers.delete(gone) || changed;
      if (changed) this.publishersChanged();
    }

    addPublisher(p) {
      if (p.id === this.id || this.publishers.get(p.id) === p.display) return false;
      this.publishers.set(p.id, p.display);
      return true;
    }

    rejoin(reason) {
      const h = this.handle;
      this.handle = 0;
      this.lost();
      if (h && this.session) this.session.detach(h);
      this.retry(reason);
    }

    // Out of the room (the session lost, or sent out): its peers go with it.
    lost() {
      this.dropPublication(false);
      for (const s of this.subscriptions.values()) s.close();
      this.subscriptions.clear();
      this.handle = this.id = this.privateId = 0;
      this.joined = this.entering = false;
      this.publishers.clear();
    }

    retry(reason) {
      console.log('media: ' + reason);
      this.entering = false;
      if (this.handle && this.session) this.session.detach(this.handle);
      this.handle = 0;
      ++this.memberFailures;
      if (this.retryPending || !this.session) return;
      this.retryPending = true;
      const wait = P.reconnectWaitMs(this.memberFailures, this.t.reconnectFirstMs * 2, this.t.reconnectLongestMs, 0.5);
      setTimeout(() => {
        this.retryPending = false;
        if (this.session && this.session.up()) this.enter();
      }, wait);
    }

    iceServers() { return this.o.turn ? [this.o.turn] : []; }

    // ---- publishing ----

    startPublishing() {
      this.dropPublication();
      if (!this.media || !this.joined) return;
      const audio = this.media.getAudioTracks().length > 0, video = this.media.getVideoTracks().length > 0;
      if (!audio && !video) return;
      const pc = new this.Peer({ iceServers: this.iceServers(), bundlePolicy: 'max-bundle' });
      const session = this.session, handle = this.handle;
      const pub = { pc, onServer: false };
      this.publication = pub;
      for (const track of this.media.getTracks()) {
        const tr = pc.addTransceiver(track, { direction: 'sendonly', streams: [this.media] });
        if (track.kind === 'video') preferCodec(tr, 'video', 'video/VP8');
        if (track.kind === 'audio') preferCodec(tr, 'audio', 'audio/opus');
      }
      trickleTo(pc, session, handle);
      pc.onconnectionstatechange = () => {
        if (pc.connectionState === 'failed' && this.publication === pub && this.joined) this.rejoin('publishing: the connection failed');
      };
      (async () => {
        const offer = await pc.createOffer();
        await pc.setLocalDescription(offer);
        if (this.publication !== pub) return;
        pub.onServer = true;
        const display = this.published;
        session.send(handle, (s, t) => P.send.publish(s, handle, t, audio, video, display, offer.sdp), (m) => {
          if (this.publication !== pub) return;
          if (!m.jsep || m.jsep.type !== 'answer' || !m.room || m.room.errorCode)
            return this.rejoin('the server refused our publication: ' + why(m));
          pc.setRemoteDescription({ type: 'answer', sdp: m.jsep.sdp }).catch(() => console.log('media: the server\'s answer is not a valid description'));
        });
        for (const sender of pc.getSenders()) limitSender(sender);
      })().catch((e) => console.log('media: cannot publish: ' + e.message));
    }

    dropPublication(tellServer = true) {
      const pub = this.publication;
      if (!pub) return;
      this.publication = null;
      if (tellServer && pub.onServer && this.joined && this.session) {
        const h = this.handle;
        this.session.send(h, (s, t) => P.send.unpublish(s, h, t));
      }
      pub.pc.close();
    }

    // ---- receiving ----

    publishersChanged() {
      if (!this.joined || !this.played || !this.reportedIn) return;
      const wanted = new Set([...this.publishers].filter(([, d]) => d === this.played).map(([id]) => id));
      for (const [feed, s] of this.subscriptions) if (!wanted.has(feed)) { s.close(); this.subscriptions.delete(feed); }
      for (const feed of wanted) if (!this.subscriptions.has(feed)) this.subscriptions.set(feed, this.subscribe(feed));
    }

    subscribe(feed) {
      const session = this.session;
      const sub = { feed, pc: null, handle: 0, stream: null, bytes: 0, closed: false };
      const end = () => {
        if (sub.closed) return;
        sub.close();
        this.subscriptions.delete(feed);
        setTimeout(() => this.publishersChanged(), kRenegotiateMs);
      };
      sub.close = () => {
        sub.closed = true;
        if (sub.pc) sub.pc.close();
        if (sub.handle && session) session.detach(sub.handle);
        this.follower.gone(feed);
      };
      const onEvent = (m) => {
        if (sub.closed) return;
        if (m.type === 'hangup') return end();
        if (!m.jsep) return;
        if (m.jsep.type !== 'offer') return console.log('media: feed ' + feed + ': not an offer');
        if (sub.pc) sub.pc.close();
        const pc = new this.Peer({ iceServers: this.iceServers(), bundlePolicy: 'max-bundle' });
        sub.pc = pc;
        sub.bytes = 0;
        pc.ontrack = (e) => { sub.stream = e.streams[0] || new MediaStream([e.track]); };
        trickleTo(pc, session, sub.handle);
        pc.onconnectionstatechange = () => { if (pc.connectionState === 'failed' && sub.pc === pc) end(); };
        (async () => {
          await pc.setRemoteDescription({ type: 'offer', sdp: m.jsep.sdp });
          const answer = await pc.createAnswer();
          await pc.setLocalDescription(answer);
          const h = sub.handle;
          session.send(h, (s, t) => P.send.startSubscription(s, h, t, answer.sdp));
        })().catch((e) => {
          console.log('media: feed ' + feed + ': ' + e.message);
          end();
        });
      };
      session.attach((handle) => {
        if (sub.closed) return session.detach(handle);
        sub.handle = handle;
        const room = this.room, privateId = this.privateId, pin = this.pin;
        session.send(handle, (s, t) => P.send.joinAsSubscriber(s, handle, t, room, feed, privateId, pin), onEvent);
      }, onEvent);
      return sub;
    }

    // Ten times a second: which feed is heard (its received bytes grow),
    // and so which one the remote view follows.
    async watchFeeds() {
      if (this.watching) return;
      this.watching = true;
      try {
        const t = now();
        for (const sub of [...this.subscriptions.values()]) {
          if (!sub.pc || sub.closed) continue;
          const bytes = await receivedBytes(sub.pc);
          if (bytes > sub.bytes && sub.stream) {
            sub.bytes = bytes;
            if (this.follower.follows(sub.feed, t)) this.follower.heard(t);
          }
        }
        this.follower.expire(t);
        const followed = this.follower.followed();
        const sub = followed === null ? null : this.subscriptions.get(followed);
        this.show(sub ? sub : null);
        this.countFrames();
      } finally {
        this.watching = false;
      }
    }

    show(sub) {
      const feed = sub ? sub.feed : null;
      const view = this.o.views && this.o.views.remote;
      if (feed === this.shown && (!sub || !view || view.srcObject === sub.stream)) return;
      this.shown = feed;
      if (view) view.srcObject = sub ? sub.stream : null;
      this.status(sub ? 'PeerShown' : 'NobodyElse', feed === null ? '' : 'feed ' + feed);
    }

    countFrames() {
      const view = this.o.views && this.o.views.remote;
      if (!view || !view.srcObject || !view.videoWidth) return;
      if (!this.stats.firstPictureAt) this.stats.firstPictureAt = now();
    }
  }

  async function receivedBytes(pc) {
    let total = 0;
    const report = await pc.getStats();
    report.forEach((s) => { if (s.type === 'inbound-rtp') total += s.bytesReceived || 0; });
    return total;
  }

  function preferCodec(transceiver, kind, mime) {
    if (!transceiver.setCodecPreferences || typeof RTCRtpReceiver === 'undefined' || !RTCRtpReceiver.getCapabilities) return;
    const caps = RTCRtpReceiver.getCapabilities(kind);
    if (!caps) return;
    const first = caps.codecs.filter((c) => c.mimeType.toLowerCase() === mime.toLowerCase());
    if (first.length) transceiver.setCodecPreferences(first);
  }

  // The desktop's picture: 160 x 120 at 15 a second.
  function limitSender(sender) {
    if (!sender.track || sender.track.kind !== 'video') return;
    const p = sender.getParameters();
    if (!p.encodings || !p.encodings.length) p.encodings = [{}];
    p.encodings[0].maxFramerate = 15;
    p.encodings[0].maxBitrate = 160000;
    sender.setParameters(p).catch(() => {});
  }

  // Our candidates to the server on `handle`, then the end of them.
  function trickleTo(pc, session, handle) {
    pc.onicecandidate = (e) => {
      const c = e.candidate;
      if (c && c.candidate) session.send(handle, (s, t) => P.send.trickle(s, handle, t, c.sdpMLineIndex || 0, c.candidate));
      else if (!c) session.send(handle, (s, t) => P.send.trickle(s, handle, t, 0, ''));
    };
  }

  return { Classroom, ServerSession, lines, kGroup, kStream };
});
