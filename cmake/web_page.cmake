# The page: zentrova.js and zentrova.wasm beside our own index.html, page.js
# and dialogs.js (pre-js). Resources are compiled into the program, so the
# folder is the whole game and can be served from anywhere.
set(_page ${CMAKE_SOURCE_DIR}/src/platform/web/page)
set_target_properties(zentrova PROPERTIES SUFFIX ".js")
target_link_options(zentrova PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
  -sFORCE_FILESYSTEM=1
  --pre-js ${_page}/dialogs.js)
set_property(TARGET zentrova APPEND PROPERTY LINK_DEPENDS ${_page}/dialogs.js)
add_custom_command(TARGET zentrova POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_page}/index.html ${_page}/page.js
          $<TARGET_FILE_DIR:zentrova>
  COMMENT "The web page")
