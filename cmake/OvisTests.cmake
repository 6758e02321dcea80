include(GoogleTest)

# ov_add_tests(<name> DIR <folder> LIBS <libs...> [LABELS <labels...>])
# Every *_test.cpp in DIR becomes part of one test program per folder. Files
# named *_threads_test.cpp form a second program labelled "threads" (run under
# ThreadSanitizer in CI); LABELS apply to the first program.
function(ov_add_tests name)
  cmake_parse_arguments(T "" "DIR" "LIBS;LABELS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${T_DIR}/*_test.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${T_DIR}/*_threads_test.cpp)
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  if(plain)
    add_executable(${name}_tests ${plain})
    target_link_libraries(${name}_tests PRIVATE ${T_LIBS} ov_testmain)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${name};${T_LABELS}" TIMEOUT 300)
  endif()
  if(threaded)
    add_executable(${name}_threads_tests ${threaded})
    target_link_libraries(${name}_threads_tests PRIVATE ${T_LIBS} ov_testmain)
    gtest_discover_tests(${name}_threads_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${name};threads" TIMEOUT 300)
  endif()
endfunction()
