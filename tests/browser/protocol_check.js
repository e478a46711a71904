// Answers, one line of words each (a test reads them without a JSON reader), what the browser's classroom protocol
// makes of each line of JSON read: {"keys":[group, code]} gives the room
// and pin, {"parse":text} what the message check says, {"wait":[failures,
// first, longest, random]} the wait before connecting again. A test compares
// them with the desktop client's.
'use strict';
const P = require('../../platform/web/site/classroom_protocol.js');
const readline = require('readline');
const { webcrypto } = require('crypto');

const rl = readline.createInterface({ input: process.stdin });
const queue = [];
rl.on('line', (l) => queue.push(l));
rl.on('close', async () => {
  for (const l of queue) {
    const q = JSON.parse(l);
    let a;
    if (q.keys) {
      const code = P.normalisedClassCode(q.keys[1]);
      a = code === null ? 'refused' : await P.classKeys(q.keys[0], code, webcrypto.subtle).then((k) => 'keys ' + k.room + ' ' + (k.pin || '-'));
    } else if (q.parse !== undefined) {
      const r = P.parseServerMessage(q.parse);
      const m = r.message;
      a = m ? ['parse', m.type, m.room ? m.room.what : '-', m.room ? m.room.publishers.length : 0, m.jsep ? m.jsep.type : '-'].join(' ') : 'refused';
    } else if (q.wait) {
      a = 'wait ' + P.reconnectWaitMs(...q.wait);
    }
    console.log(a);
  }
});
