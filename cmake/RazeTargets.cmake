# Shared compile settings for every target of the project.

if(RAZE_SANITIZE)
  add_compile_options(-fsanitize=${RAZE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${RAZE_SANITIZE})
endif()

# raze_warnings(<target>) turns the project's warning set on for one target.
function(raze_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(RAZE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# raze_library(<name> SOURCES ... [PUBLIC_DEPS ...] [DEPS ...]) defines static
# library raze_<name> with the alias raze::<name>. PUBLIC_DEPS are the ones its
# public headers need; DEPS only its sources. Headers are included by their path
# under src/ ("base/config.h"); which folder may include which is checked by
# tools/check_layers.py, not by the include path.
function(raze_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;DEPS" ${ARGN})
  add_library(raze_${name} STATIC ${ARG_SOURCES})
  add_library(raze::${name} ALIAS raze_${name})
  target_include_directories(raze_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(raze_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  raze_warnings(raze_${name})
endfunction()

# raze_test(<name> SOURCES ... DEPS ...) builds one GoogleTest executable and
# registers its tests with CTest.
function(raze_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} raze_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    RAZE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RAZE_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  raze_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# raze_folder_tests(DEPS ...) makes one test executable test_<name> for every
# <name>_test.cpp in the current folder, each linked with DEPS.
function(raze_folder_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "_test$" "" module ${stem})
    raze_test(test_${module} SOURCES ${source} DEPS ${ARG_DEPS})
  endforeach()
endfunction()
