# Fills the web folder around the module the build linked (saltlab.js and
# saltlab.wasm): the pages and scripts of platform/web/site, the lesson
# page, the icon, the fonts from Debian's packages, and the service worker,
# its cache named after a digest of every file it serves.
#   cmake -DSITE=DIR -DSOURCE=TREE -DFONTS="a.ttf|b.ttf" -P site.cmake
file(MAKE_DIRECTORY ${SITE}/fonts)
file(GLOB pages ${SOURCE}/platform/web/site/*)
list(FILTER pages EXCLUDE REGEX "\\.in$")
file(COPY ${pages} DESTINATION ${SITE})
file(COPY ${SOURCE}/app/practical.html DESTINATION ${SITE})
configure_file(${SOURCE}/packaging/saltlab.svg ${SITE}/icon.svg COPYONLY)
string(REPLACE "|" ";" fonts "${FONTS}")
foreach(font IN LISTS fonts)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "web folder: ${font} is missing (tools/setup-debian installs fonts-liberation, fonts-dejavu-core and fonts-dejavu-extra)")
  endif()
  file(COPY ${font} DESTINATION ${SITE}/fonts)
  get_filename_component(name ${font} NAME)
  list(APPEND entries "  {\"file\": \"fonts/${name}\", \"path\": \"${font}\"}")
endforeach()
# Where the page puts each font in the module's files: where the desktop
# finds it, so the drawing backend looks in the same places.
string(JOIN ",\n" body ${entries})
file(WRITE ${SITE}/fonts.json.new "[\n${body}\n]\n")
file(COPY_FILE ${SITE}/fonts.json.new ${SITE}/fonts.json ONLY_IF_DIFFERENT)
file(REMOVE ${SITE}/fonts.json.new)

# Everything the page needs offline, in a fixed order, and its digest.
file(GLOB_RECURSE served RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM served sw.js)
list(SORT served)
set(digests "")
set(names "")
foreach(f IN LISTS served)
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
  string(APPEND names "  './${f}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
set(SALTLAB_CACHE "saltlab-${version}")
set(SALTLAB_FILES "${names}")
configure_file(${SOURCE}/platform/web/site/sw.js.in ${SITE}/sw.js @ONLY)
