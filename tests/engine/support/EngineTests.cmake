# The engine's test executables of the two usual kinds. Included by each test
# folder's list (the folders are added before this one).
include_guard(GLOBAL)

# engine_installed_test(<target> SOURCES <files>... DEPENDS <targets>...)
# Runs the installed program folder, laid out once by the program_folder fixture.
function(engine_installed_test target)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE engine_test_support GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE PROGRAM_FOLDER="${PELORIN_TEST_INSTALL}")
  add_dependencies(${target} ${arg_DEPENDS})
  gtest_discover_tests(${target}
    PROPERTIES FIXTURES_REQUIRED program_folder
    DISCOVERY_MODE PRE_TEST)
endfunction()

# engine_recording_test(<target> SOURCES <files>... LIBRARIES <libraries>...)
# Prints through the recording stand-in of the PDF library.
function(engine_recording_test target)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} engine_test_support GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE RECORDING_PDF="$<TARGET_FILE:PDFUTIL_recording>")
  add_dependencies(${target} PDFUTIL_recording)
  gtest_discover_tests(${target})
endfunction()
