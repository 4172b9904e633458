# The WebAssembly build with Debian's emscripten (`make web`, preset "web").
#
# The header-only libraries come from the system's packages (nlohmann-json3-dev, libstb-dev): a folder of the
# build links to just those two, so that the compiler never sees the system's other headers. Where that
# emscripten's libc++ falls short of C++20, app/web/compat fills in (only this build sees it).
set(HOLDOUT_WEB_SYSTEM_INCLUDE ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${HOLDOUT_WEB_SYSTEM_INCLUDE})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "the web build needs /usr/include/${dir} (scripts/install-deps.sh web installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${HOLDOUT_WEB_SYSTEM_INCLUDE}/${dir} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/app/web/compat ${HOLDOUT_WEB_SYSTEM_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# Exceptions are how content and settings errors are reported: WebAssembly's own (Chrome 95, Firefox 100,
# Safari 15.2 and later), which play the headless game some 15% faster than emscripten's JavaScript ones.
# Clang's warning of a class declared as a struct elsewhere is about the Microsoft ABI only, and the one of
# <experimental/coroutine> is what compat/coroutine is there for.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
target_compile_options(holdout_warnings INTERFACE -Wno-mismatched-tags -Wno-deprecated-experimental-coroutine)
