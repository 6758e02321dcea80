include(GoogleTest)

# ov_add_tests(<name> DIR <folder> LIBS <libs...> [LABEL <label>] [MAIN <library>])
# Every *_test.cpp in DIR becomes part of one test program per folder. Files
# named *_threads_test.cpp form a second program labelled "<name>-threads" (run
# under ThreadSanitizer in CI); the first is labelled "<name>" or
# "<name>-<label>". A test takes one label (the discovered tests' properties
# can't carry a list); ctest -L matches labels as regular expressions. MAIN
# names the library holding main() (ov_testmain unless given). OV_TEST_DIR is
# the folder's absolute path, for fixture files. Tests are listed when ctest
# runs, not after the link (a program just linked can still be busy then).
function(ov_add_tests name)
  cmake_parse_arguments(T "" "DIR;LABEL;MAIN" "LIBS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN ov_testmain)
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${T_DIR}/*_test.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${T_DIR}/*_threads_test.cpp)
  set(label ${name})
  if(T_LABEL)
    set(label ${name}-${T_LABEL})
  endif()
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  if(plain)
    add_executable(${name}_tests ${plain})
    target_link_libraries(${name}_tests PRIVATE ${T_MAIN} ${T_LIBS} ov_testmain)
    target_compile_definitions(${name}_tests PRIVATE OV_TEST_DIR="${T_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 300)
  endif()
  if(threaded)
    add_executable(${name}_threads_tests ${threaded})
    target_link_libraries(${name}_threads_tests PRIVATE ${T_MAIN} ${T_LIBS} ov_testmain)
    target_compile_definitions(${name}_threads_tests PRIVATE OV_TEST_DIR="${T_DIR}")
    gtest_discover_tests(${name}_threads_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${name}-threads TIMEOUT 300)
  endif()
endfunction()
