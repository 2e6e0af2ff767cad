# Install rules of the desk program and the tools they use.
# Included by desk/CMakeLists.txt after its targets.

# The archive structure is built into pelorin_core, so a repair can make a fresh
# archive even when the installed files are gone.
set(archive_schema ${CMAKE_SOURCE_DIR}/data/archive/schema.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${archive_schema})
file(READ ${archive_schema} PELORIN_ARCHIVE_SCHEMA)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ArchiveSchemaText.cpp @ONLY CONTENT
[[// Generated from data/archive/schema.sql: do not edit.
#include "desk/core/archive/SchemaScript.h"

namespace pelorin {

QString archiveSchema() {
  return QString::fromUtf8(R"schema(@PELORIN_ARCHIVE_SCHEMA@)schema");
}

}  // namespace pelorin
]])
target_sources(pelorin_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/ArchiveSchemaText.cpp)

# Makes the empty archive with its municipality register at install time.
add_executable(PelorinMakeArchive ${CMAKE_CURRENT_SOURCE_DIR}/tools/MakeArchive.cpp)
target_link_libraries(PelorinMakeArchive PRIVATE pelorin_core)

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
