// The page's side of platform/web/page.h, linked into the module
// (--js-library). Each call goes to the page's glue (site/stage_view.js,
// site/services.js) through globalThis.saltlabPage.
mergeInto(LibraryManager.library, {
  saltlab_page_place_canvas: function (x, y, w, h, pw, ph, background) {
    saltlabPage.placeCanvas(x, y, w, h, pw, ph, background >>> 0);
  },
  saltlab_page_present: function (pixels, width, height, rects, count) {
    saltlabPage.present(HEAPU8, pixels, width, height, HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
  },
  saltlab_page_open_tab: function (url) {
    saltlabPage.openTab(UTF8ToString(url));
  },
  saltlab_page_absolute_url__deps: ['malloc'],
  saltlab_page_absolute_url: function (path) {
    var text = saltlabPage.absoluteUrl(UTF8ToString(path));
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },
  saltlab_page_say: function (text) { saltlabPage.say(UTF8ToString(text)); },
  saltlab_page_panel_create: function (id) { saltlabPage.panelCreate(id); },
  saltlab_page_panel_place: function (id, x, y, w, h) { saltlabPage.panelPlace(id, x, y, w, h); },
  saltlab_page_panel_load: function (id, url) { saltlabPage.panelLoad(id, UTF8ToString(url)); },
  saltlab_page_panel_remove: function (id) { saltlabPage.panelRemove(id); },
  saltlab_page_panel_focus: function (id, forward) { saltlabPage.panelFocus(id, forward !== 0); },
  saltlab_page_monitor_start: function (id, url, interval, timeout) {
    saltlabPage.monitorStart(id, UTF8ToString(url), interval, timeout);
  },
  saltlab_page_monitor_stop: function (id) { saltlabPage.monitorStop(id); },
});
