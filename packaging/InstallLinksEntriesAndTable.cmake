# Install-time part of the layout (see CMakeLists.txt), run after the programs are in place.
# Expects PACKAGING_SOURCE_DIR, PACKAGING_BINARY_DIR, APP_HOME and SAMPLE_RECORDS.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Symbolic links serve as the commands: Qt takes a program's folder from /proc/self/exe, which
# names the real file, so the programs still find the table beside their own folder.
file(MAKE_DIRECTORY "${root}/bin")
foreach(program Tarnwick Ollivane cdstool)
  string(TOLOWER ${program} command)
  message(STATUS "Installing: ${root}/bin/${command}")
  file(CREATE_LINK "../${APP_HOME}/bin/${program}" "${root}/bin/${command}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${root}/bin/${command}")
endforeach()

# The entries name the commands by their full path, which need not be on the desktop's PATH.
set(BIN_DIR "${CMAKE_INSTALL_PREFIX}/bin")
foreach(entry tarnwick ollivane)
  configure_file("${PACKAGING_SOURCE_DIR}/${entry}.desktop.in"
                 "${PACKAGING_BINARY_DIR}/${entry}.desktop" @ONLY)
  file(INSTALL "${PACKAGING_BINARY_DIR}/${entry}.desktop"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
endforeach()

# The table may hold the user's posted edits, so an existing one is kept.
set(table "${root}/${APP_HOME}/bigcds/bigcds.cds")
if(EXISTS "${table}")
  message(STATUS "Keeping: ${table}")
else()
  message(STATUS "Generating: ${table} (${SAMPLE_RECORDS} records)")
  file(MAKE_DIRECTORY "${root}/${APP_HOME}/bigcds")
  execute_process(
    COMMAND "${root}/${APP_HOME}/bin/cdstool" generate --records "${SAMPLE_RECORDS}" "${table}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cdstool could not write ${table}")
  endif()
endif()
