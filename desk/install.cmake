# Install rules of the desk program and the tools they use.
# Included by desk/CMakeLists.txt after its targets.

# The archive structures, for a file and for a server, are built into pelorin_core, so a
# repair can make a fresh archive even when the installed files are gone, and the archive
# maker needs no file beside it.
function(pelorin_embed_schema file function header)
  set(schema ${CMAKE_SOURCE_DIR}/data/archive/${file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${schema})
  file(READ ${schema} PELORIN_SCHEMA_TEXT)
  set(PELORIN_SCHEMA_FILE ${file})
  set(PELORIN_SCHEMA_FUNCTION ${function})
  set(PELORIN_SCHEMA_HEADER ${header})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${function}Text.cpp @ONLY CONTENT
[[// Generated from data/archive/@PELORIN_SCHEMA_FILE@: do not edit.
#include "desk/core/archive/@PELORIN_SCHEMA_HEADER@"

namespace pelorin {

QString @PELORIN_SCHEMA_FUNCTION@() {
  return QString::fromUtf8(R"schema(@PELORIN_SCHEMA_TEXT@)schema");
}

}  // namespace pelorin
]])
  target_sources(pelorin_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${function}Text.cpp)
endfunction()
pelorin_embed_schema(schema.sql archiveSchema SchemaScript.h)
pelorin_embed_schema(schema-server.sql archiveServerSchema ServerSchema.h)

# Makes the empty archive with its municipality register at install time.
add_executable(PelorinMakeArchive ${CMAKE_CURRENT_SOURCE_DIR}/tools/MakeArchive.cpp)
target_link_libraries(PelorinMakeArchive PRIVATE pelorin_core)
# Installed for the office's administrator, who makes the archive on a server with it.
install(TARGETS PelorinMakeArchive RUNTIME DESTINATION .)

set(comuni_list ${CMAKE_SOURCE_DIR}/data/comuni/comuni_istat.csv)

install(DIRECTORY DESTINATION dati)

# A user's archive, settings and service addresses are never overwritten: each is made
# only when missing.
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT EXISTS \"\${prefix}/dati/archivio.db\")
    message(STATUS \"Creating: \${prefix}/dati/archivio.db\")
    execute_process(
      COMMAND \${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              \"$<TARGET_FILE:PelorinMakeArchive>\" \"\${prefix}/dati/archivio.db\" \"${comuni_list}\"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"The archive could not be created (\${rc})\")
    endif()
  else()
    message(STATUS \"Kept: \${prefix}/dati/archivio.db\")
  endif()
  if(NOT EXISTS \"\${prefix}/PELORIN.INI\")
    file(INSTALL \"${CMAKE_CURRENT_SOURCE_DIR}/PELORIN.INI\" DESTINATION \"\${prefix}\")
  else()
    message(STATUS \"Kept: \${prefix}/PELORIN.INI\")
  endif()
  # The office's service addresses, set by the office and never written by the program.
  file(GLOB services \"\${prefix}/[Ss][Ee][Rr][Vv][Ii][Zz][Ii].[Ii][Nn][Ii]\")
  if(NOT services)
    file(INSTALL \"${CMAKE_CURRENT_SOURCE_DIR}/SERVIZI.INI\" DESTINATION \"\${prefix}\")
  else()
    message(STATUS \"Kept: \${services}\")
  endif()
")
