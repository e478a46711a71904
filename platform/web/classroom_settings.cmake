# The web build's classroom: the same settings as the desktop's
# (SALTLAB_CLASSROOM_SERVER, SALTLAB_CLASSROOM_TURN; see CMakeLists.txt),
# with no serverless fallback: a page with no server says that its
# classroom needs one. They are written into the folder as
# classroom_settings.js, which the module reads when it starts (and checks
# as the desktop checks its settings).
#
# A browser must be handed the relay's user name and password, so whoever
# can open the page can read them: they are never taken from the desktop's
# credentials file, only from a file named for the web build on purpose.
set(SALTLAB_WEB_CLASSROOM_TURN_CREDENTIALS "" CACHE FILEPATH
    "File with the TURN relay's user name and password for the web build (first and second line); readable by anyone who opens the page; empty for none")
set(turn_user "")
set(turn_password "")
if(SALTLAB_WEB_CLASSROOM_TURN_CREDENTIALS)
  file(STRINGS ${SALTLAB_WEB_CLASSROOM_TURN_CREDENTIALS} turn_lines LIMIT_COUNT 2)
  list(LENGTH turn_lines turn_count)
  if(NOT turn_count EQUAL 2)
    message(FATAL_ERROR "${SALTLAB_WEB_CLASSROOM_TURN_CREDENTIALS}: the user name on its first line, the password on its second")
  endif()
  list(GET turn_lines 0 turn_user)
  list(GET turn_lines 1 turn_password)
  string(STRIP "${turn_user}" turn_user)
  string(STRIP "${turn_password}" turn_password)
endif()
function(saltlab_js_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "<" "\\u003c" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
saltlab_js_string(js_server "${SALTLAB_CLASSROOM_SERVER}")
saltlab_js_string(js_turn "${SALTLAB_CLASSROOM_TURN}")
saltlab_js_string(js_user "${turn_user}")
saltlab_js_string(js_password "${turn_password}")
file(MAKE_DIRECTORY ${SALTLAB_WEB_SITE})
file(CONFIGURE OUTPUT ${SALTLAB_WEB_SITE}/classroom_settings.js CONTENT
"// Written by the build (platform/web/classroom_settings.cmake).
window.saltlabClassroomSettings = {
  server: ${js_server},
  turn: ${js_turn},
  turnUser: ${js_user},
  turnPassword: ${js_password},
};
" @ONLY)
