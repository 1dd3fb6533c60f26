# The Windows program: one statically linked GUI executable (no DLL beside
# it) with its icon and version resource, and the zip a player downloads.
enable_language(RC)
target_compile_definitions(zt_platform PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601)
target_link_libraries(zt_platform PUBLIC gdi32 user32 winmm advapi32 shell32 ole32 uuid)
target_link_options(zentrova PRIVATE -static -mwindows)

# The icon is drawn from the window icon (ICON 1000) at the sizes Windows asks for.
set(ZT_WINDOWS_ICON ${CMAKE_BINARY_DIR}/generated/zentrova.ico)
add_custom_command(
  OUTPUT ${ZT_WINDOWS_ICON}
  COMMAND ${ZT_RESCOMP} ${CMAKE_SOURCE_DIR}/resources/resources.txt - --windows-icon 1000
          ${ZT_WINDOWS_ICON}
  DEPENDS ${ZT_RESCOMP} ${ZT_RESOURCE_FILES}
  COMMENT "Drawing the program's icon")
configure_file(${CMAKE_SOURCE_DIR}/packaging/zentrova.rc.in ${CMAKE_BINARY_DIR}/generated/zentrova.rc
               @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/zentrova.rc PROPERTIES
                            OBJECT_DEPENDS ${ZT_WINDOWS_ICON})
target_sources(zentrova PRIVATE ${CMAKE_BINARY_DIR}/generated/zentrova.rc)

# zentrova-<version>-windows-x64.zip: the program, the README and the licence.
set(_zip_dir ${CMAKE_BINARY_DIR}/zip/zentrova-${PROJECT_VERSION}-windows-x64)
set(_zip ${CMAKE_BINARY_DIR}/zentrova-${PROJECT_VERSION}-windows-x64.zip)
if(EXISTS /usr/share/doc/libstb-dev/copyright)
  file(STRINGS /usr/share/doc/libstb-dev/copyright _stb REGEX "^Copyright: ")
  list(GET _stb 0 _stb)
  string(REGEX REPLACE "^Copyright: *" "Copyright (C) " ZT_STB_COPYRIGHT "${_stb}")
else()
  set(ZT_STB_COPYRIGHT "Copyright (C) the stb authors")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows-licence.txt.in
               ${CMAKE_BINARY_DIR}/generated/LICENCE.txt @ONLY)
add_custom_command(
  OUTPUT ${_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zentrova> ${_zip_dir}/zentrova.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${_zip_dir}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/generated/LICENCE.txt ${_zip_dir}/LICENCE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip zentrova-${PROJECT_VERSION}-windows-x64
  DEPENDS zentrova ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/generated/LICENCE.txt
  COMMENT "Packing ${_zip}")
add_custom_target(windows_zip ALL DEPENDS ${_zip})

# The Windows bench's baseline (bench/windows_costs.sh).
add_executable(bench_bare_win32 WIN32 ${CMAKE_SOURCE_DIR}/bench/bare/bare_win32.cpp)
target_link_libraries(bench_bare_win32 PRIVATE gdi32 user32 winmm)
target_link_options(bench_bare_win32 PRIVATE -static)
