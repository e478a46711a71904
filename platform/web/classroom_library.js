// The page's side of the classroom (platform/web/web_media.cpp), linked
// into the module (--js-library): each call goes to the classroom glue of
// the page (site/classroom_glue.js) through globalThis.saltlabClassroom.
mergeInto(LibraryManager.library, {
  saltlab_classroom_connect: function (id, url, turnUrl, turnUser, turnPassword) {
    saltlabClassroom.connect(id, UTF8ToString(url), UTF8ToString(turnUrl), UTF8ToString(turnUser), UTF8ToString(turnPassword));
  },
  saltlab_classroom_enter: function (id, group, code) {
    saltlabClassroom.enter(id, UTF8ToString(group), UTF8ToString(code));
  },
  saltlab_classroom_publish: function (id, name, camera, microphone) {
    saltlabClassroom.publish(id, UTF8ToString(name), camera !== 0, microphone !== 0);
  },
  saltlab_classroom_play: function (id, name) { saltlabClassroom.play(id, UTF8ToString(name)); },
  saltlab_classroom_leave: function (id) { saltlabClassroom.leave(id); },
  saltlab_classroom_view: function (view, connection, local) { saltlabClassroom.view(view, connection, local !== 0); },
  saltlab_classroom_view_place: function (view, x, y, w, h, shown) {
    saltlabClassroom.viewPlace(view, x, y, w, h, shown !== 0);
  },
  saltlab_classroom_view_remove: function (view) { saltlabClassroom.viewRemove(view); },
  // The lessons' text fields (web_text_entry.cpp): <input> elements over the canvas.
  saltlab_text_create: function (id, name, max) { saltlabClassroom.textCreate(id, UTF8ToString(name), max); },
  saltlab_text_place: function (id, x, y, w, h, font) { saltlabClassroom.textPlace(id, x, y, w, h, font); },
  saltlab_text_get__deps: ['malloc'],
  saltlab_text_get: function (id) {
    var text = saltlabClassroom.textGet(id);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },
  saltlab_text_set: function (id, text) { saltlabClassroom.textSet(id, UTF8ToString(text)); },
  saltlab_text_enable: function (id, enabled) { saltlabClassroom.textEnable(id, enabled !== 0); },
  saltlab_text_remove: function (id) { saltlabClassroom.textRemove(id); },
  // One of the build's classroom settings (classroom_settings.js), "" when unset.
  saltlab_classroom_setting__deps: ['malloc'],
  saltlab_classroom_setting: function (name) {
    var all = globalThis.saltlabClassroomSettings || {};
    var value = all[UTF8ToString(name)];
    var text = typeof value === 'string' ? value : '';
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },
});
