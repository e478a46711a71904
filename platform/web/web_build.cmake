# The browser build: the lesson core unchanged, drawn by a backend with no
# toolkit, with the page glue of platform/web. Its output is one folder of
# static files (SALTLAB_WEB_SITE) that any web server can serve.
#
#   emcmake cmake -S . -B build-web -G Ninja && cmake --build build-web
#
# Emscripten's "ports" need a network; nothing here uses them.

set(SALTLAB_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder of the web build's static files")
# SIMD in the renderer's loops; exceptions as the native build has them.
add_compile_options(-msimd128 -fexceptions)
add_link_options(-fexceptions)

add_subdirectory(platform)  # the toolkit-free core and the software backend, here

# The page's services and glue over the core drawn by our software backend
# (which brings the inert media service: the classroom in a page meets
# through a classroom server, not set up here).
file(GLOB WEB_SERVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
list(FILTER WEB_SERVICE_SOURCES EXCLUDE REGEX "web_main\\.cpp$")
add_library(saltlab_platform STATIC ${WEB_SERVICE_SOURCES})
target_link_libraries(saltlab_platform PUBLIC saltlab_soft)

add_subdirectory(widgets)
add_subdirectory(effects)
add_subdirectory(assets)
add_subdirectory(app)

# Emscripten's linker runs tools under node that need Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
add_executable(saltlab_web ${CMAKE_SOURCE_DIR}/platform/web/web_main.cpp)
target_link_libraries(saltlab_web PRIVATE saltlab_app)
set_target_properties(saltlab_web PROPERTIES OUTPUT_NAME saltlab SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${SALTLAB_WEB_SITE})
target_link_options(saltlab_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createSaltlab -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  # The stage's frame and layers at their largest (8192 pixels a side at
  # most) fit well within this; memory grows as a bigger window needs it.
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=2GB
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # (SHELL: keeps each --js-library with its file: options are otherwise de-duplicated.)
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/page_library.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/classroom_library.js")
set_property(TARGET saltlab_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page_library.js
             ${CMAKE_SOURCE_DIR}/platform/web/classroom_library.js)
include(${CMAKE_SOURCE_DIR}/platform/web/classroom_settings.cmake)

# The rest of the folder: the pages, the scripts, the manifest and icon,
# the fonts (from Debian's font packages) and the service worker, whose
# cache is named after the content of everything it serves.
set(SALTLAB_WEB_FONTS
  /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf
  /usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf
  /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf
  /usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf
  /usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf
  /usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf
  /usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf)
string(JOIN "|" SALTLAB_WEB_FONT_LIST ${SALTLAB_WEB_FONTS})
file(GLOB SALTLAB_WEB_PAGE_FILES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/web/site/*)
add_custom_target(saltlab_web_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${SALTLAB_WEB_SITE} -DSOURCE=${CMAKE_SOURCE_DIR}
          "-DFONTS=${SALTLAB_WEB_FONT_LIST}" -P ${CMAKE_SOURCE_DIR}/platform/web/site.cmake
  DEPENDS saltlab_web ${SALTLAB_WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/app/practical.html
          ${CMAKE_SOURCE_DIR}/packaging/saltlab.svg ${CMAKE_SOURCE_DIR}/platform/web/site.cmake
  COMMENT "Web folder ${SALTLAB_WEB_SITE}"
  VERBATIM)
