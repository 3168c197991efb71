# Small helpers shared by the subdirectories.

# korrin_glob(<out-var> <dir> [EXCLUDE <regex>...]): the .cpp files directly in
# <dir>, sorted, minus those whose file name matches one of the regexes.
function(korrin_glob out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(SORT files)
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${rx}")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# korrin_unit_tests(<prefix> <dir> LIBS <lib>... [LABELS <label>...]):
# every <dir>/*_test.cpp becomes one GoogleTest program <prefix>_<name>,
# linked with the given libraries and registered with CTest.
function(korrin_unit_tests prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  list(SORT tests)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${target} PRIVATE ${dir})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "${ARG_LABELS}"
                 ENVIRONMENT "KORRIN_PACKAGE_DIR=${KORRIN_PACKAGE_DIR};KORRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};KORRIN_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
endfunction()
