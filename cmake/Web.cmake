# The outside libraries of the web build (emscripten), from the prefix that tools/web.sh builds
# from Debian's source packages (TM_WEB_PREFIX), under the same target names the desktop build
# finds with pkg-config and find_package, so the layers link them unchanged. The header-only
# libraries (nlohmann-json, toml++, CLI11) are the build machine's Debian headers, each reached
# through a folder of its own so that no other system header is seen.

set(TM_WEB_PREFIX "" CACHE PATH "Prefix of the web build's libraries (tools/web.sh builds it)")
if(NOT TM_WEB_PREFIX OR NOT EXISTS ${TM_WEB_PREFIX}/lib/libSDL2.a)
    message(FATAL_ERROR "The web build needs TM_WEB_PREFIX, the libraries tools/web.sh builds")
endif()

set(TM_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${TM_WEB_HEADERS})
foreach(header_dir nlohmann toml++ CLI)
    if(NOT EXISTS /usr/include/${header_dir})
        message(FATAL_ERROR "The web build needs the Debian headers in /usr/include/${header_dir}")
    endif()
    file(CREATE_LINK /usr/include/${header_dir} ${TM_WEB_HEADERS}/${header_dir} SYMBOLIC)
endforeach()

# tm_web_target(<name> [LIBS <archives>] [INCLUDES <folders>] [OPTIONS <compile options>]).
function(tm_web_target name)
    cmake_parse_arguments(W "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(libs)
    foreach(lib IN LISTS W_LIBS)
        list(APPEND libs ${TM_WEB_PREFIX}/lib/${lib})
    endforeach()
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
                                             INTERFACE_COMPILE_OPTIONS "${W_OPTIONS}")
endfunction()

set(web_include ${TM_WEB_PREFIX}/include)
# Archives are linked by their paths: -lSDL2 and the like would silently become emscripten's ports.
tm_web_target(PkgConfig::SDL2
    LIBS libSDL2_ttf.a libSDL2_image.a libharfbuzz.a libfreetype.a libpng16.a libz.a libSDL2.a
    INCLUDES ${web_include} ${web_include}/SDL2)
# SDL2_image's archive is in the list above, in its place before libpng and zlib; this target
# gives its header to the code that the desktop build compiles against it without linking.
tm_web_target(PkgConfig::SDL2_IMAGE INCLUDES ${web_include} ${web_include}/SDL2)
tm_web_target(PkgConfig::VORBISFILE
    LIBS libvorbisfile.a libvorbis.a libogg.a
    INCLUDES ${web_include})
tm_web_target(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${web_include})
tm_web_target(nlohmann_json::nlohmann_json INCLUDES ${TM_WEB_HEADERS})
tm_web_target(PkgConfig::TOMLPP INCLUDES ${TM_WEB_HEADERS})
tm_web_target(CLI11::CLI11 INCLUDES ${TM_WEB_HEADERS})
tm_web_target(PkgConfig::FONTCONFIG)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# libc++ 13 has coroutines only as <experimental/coroutine>; routine.h maps them, and the
# compiler's note that they move to <coroutine> in LLVM 15 is not a fault of this code.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The game throws and catches (script errors, the command line): emscripten's exceptions on.
add_compile_options(-fexceptions)
