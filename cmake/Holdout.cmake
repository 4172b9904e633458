# Shared build rules: warnings as errors on our own code, engine modules, test executables.

# Warnings are errors in the builds CI makes with g++; the fuzzing build with clang turns that off, since
# clang warns of other things.
option(HOLDOUT_WERROR "Treat warnings as errors" ON)
add_library(holdout_warnings INTERFACE)
target_compile_options(holdout_warnings INTERFACE -Wall -Wextra $<$<BOOL:${HOLDOUT_WERROR}>:-Werror>)

# holdout_engine_module(<name> [DEPS targets...])
# Builds every .cpp under the calling folder into the static library holdout_<name>.
function(holdout_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(holdout_${name} STATIC ${srcs})
    target_link_libraries(holdout_${name} PUBLIC ${ARG_DEPS} PRIVATE holdout_warnings)
    target_include_directories(holdout_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(holdout_${name} INTERFACE)
    target_link_libraries(holdout_${name} INTERFACE ${ARG_DEPS})
    target_include_directories(holdout_${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY HOLDOUT_ENGINE_MODULES holdout_${name})
endfunction()

# holdout_test(<name> [LIBS targets...] [LABELS labels...])
# Builds every .cpp of the calling folder into test_<name> and registers its cases with CTest.
function(holdout_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} holdout_test_support GTest::gtest_main GTest::gmock
                        holdout_warnings)
  target_compile_definitions(test_${name} PRIVATE HOLDOUT_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${name};${ARG_LABELS}")
endfunction()
