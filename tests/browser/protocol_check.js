// Answers, one line of JSON each, what the browser's classroom protocol
// makes of each line of JSON read: {"keys":[group, code]} gives the room
// and pin, {"parse":text} what the message check says, {"wait":[failures,
// first, longest, random]} the wait before connecting again. A test compares
// them with the desktop client's.
'use strict';
const P = require('../../platform/web/classroom_protocol.js');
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
      a = code === null ? { refused: true } : await P.classKeys(q.keys[0], code, webcrypto.subtle);
    } else if (q.parse !== undefined) {
      const r = P.parseServerMessage(q.parse);
      a = r.message ? { type: r.message.type, room: r.message.room ? r.message.room.what : '', publishers: r.message.room ? r.message.room.publishers.length : 0, jsep: r.message.jsep ? r.message.jsep.type : '' } : { refused: true };
    } else if (q.wait) {
      a = { ms: P.reconnectWaitMs(...q.wait) };
    }
    console.log(JSON.stringify(a));
  }
});
