# Layer targets. Each layer gets a private include root holding links to its own folder and to the
# folders of the layers it may use, and nothing else, so an include that points up or sideways
# fails to compile instead of slipping through review.

set(TM_INCLUDE_FARM ${CMAKE_BINARY_DIR}/layer-include)

# tm_include_farm(<target> <folder>...): gives <target> an include root with exactly <folder>s.
function(tm_include_farm target)
    set(root ${TM_INCLUDE_FARM}/${target})
    file(REMOVE_RECURSE ${root})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
endfunction()

# The browser's host (platform/web) is a layer of the web build only.
set(TM_WEB_LAYER)
if(EMSCRIPTEN)
    set(TM_WEB_LAYER platform/web)
endif()

# The layers, lowest first, with their targets and the layers each may use: the one statement of
# the layer order. Each layer's include root and its links to other layers are derived from its
# row, and tm_add_layers() adds the folders in this order. A layer may use only layers above it.
#   folder             target                 may use
set(TM_LAYER_TABLE
    "platform/engine    tm_engine             |"
    "platform/os        tm_os                 | platform/engine"
    "platform/net       tm_net                | platform/os platform/engine"
    "platform/desktop   tm_desktop            | platform/net platform/os platform/engine"
    "platform/ads       tm_ads                | platform/engine"
    "platform/headless  tm_headless           | platform/engine"
    "platform/sdl       tm_sdl                | platform/os platform/engine"
    "data               tm_data               | platform/engine"
    "record             tm_record             | data platform/engine"
    "services           tm_services           | record data platform/engine"
    "puzzle             tm_puzzle             | services record data platform/engine"
    "screens            tm_screens            | puzzle services record data platform/engine"
    "app                tm_app                | screens puzzle services record data ${TM_WEB_LAYER} platform/sdl platform/headless platform/ads platform/desktop platform/net platform/os platform/engine"
)
if(EMSCRIPTEN)
    list(INSERT TM_LAYER_TABLE -1
         "platform/web       tm_web                | platform/sdl platform/os platform/engine")
endif()

set(TM_LAYERS)
foreach(row IN LISTS TM_LAYER_TABLE)
    if(NOT row MATCHES "^([^ |]+) +([^ |]+) *\\|(.*)$")
        message(FATAL_ERROR "Layer table: cannot read the row '${row}'")
    endif()
    set(folder ${CMAKE_MATCH_1})
    set(target ${CMAKE_MATCH_2})
    separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_3}")
    foreach(used IN LISTS uses)
        if(NOT used IN_LIST TM_LAYERS)
            message(FATAL_ERROR "Layer table: ${folder} uses ${used}, which is not a layer above it")
        endif()
    endforeach()
    list(APPEND TM_LAYERS ${folder})
    string(MAKE_C_IDENTIFIER ${folder} key)
    set(TM_LAYER_USES_${key} ${uses})
    set(TM_LAYER_TARGET_${key} ${target})
endforeach()

# tm_layer_target(<folder> <out>): the target name of the layer in <folder>.
function(tm_layer_target folder out)
    string(MAKE_C_IDENTIFIER ${folder} key)
    set(${out} ${TM_LAYER_TARGET_${key}} PARENT_SCOPE)
endfunction()

# tm_layer_uses(<folder> <out>): the folders the layer in <folder> may use, from the table.
function(tm_layer_uses folder out)
    if(NOT folder IN_LIST TM_LAYERS)
        message(FATAL_ERROR "${folder} is not in the layer table of cmake/Layers.cmake; add its row")
    endif()
    string(MAKE_C_IDENTIFIER ${folder} key)
    set(${out} ${TM_LAYER_USES_${key}} PARENT_SCOPE)
endfunction()

# tm_layer(<target> SOURCES <files> [LINKS <outside libraries>]): the layer of the calling
# folder, as a static library whose include root holds its own folder and the folders its row
# allows, linked to those layers' targets and to the given outside libraries.
function(tm_layer target)
    cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
    if(L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tm_layer(${target}): unexpected '${L_UNPARSED_ARGUMENTS}'; a layer's "
                            "folder and what it may use come from the table in cmake/Layers.cmake")
    endif()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    tm_layer_target(${folder} expected)
    if(NOT target STREQUAL expected)
        message(FATAL_ERROR "The layer in ${folder} is named ${expected}, not ${target}")
    endif()
    tm_layer_uses(${folder} uses)
    set(links)
    foreach(used IN LISTS uses)
        tm_layer_target(${used} used_target)
        list(APPEND links ${used_target})
    endforeach()
    add_library(${target} STATIC ${L_SOURCES})
    tm_include_farm(${target} ${folder} ${uses})
    target_link_libraries(${target} PUBLIC ${links} ${L_LINKS})
    tm_warnings(${target})
endfunction()

# tm_layer_include_root(<target> <folder>): gives another target (the program beside its layer)
# the include root of the layer in <folder>.
function(tm_layer_include_root target folder)
    tm_layer_uses(${folder} uses)
    tm_include_farm(${target} ${folder} ${uses})
endfunction()

# tm_add_layers(): adds every layer's folder, lowest first. A folder with a CMakeLists.txt that
# looks like a layer but has no row is an error, so a new layer cannot be left out silently.
function(tm_add_layers)
    file(GLOB candidates RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/*/CMakeLists.txt
         ${CMAKE_SOURCE_DIR}/platform/*/CMakeLists.txt)
    foreach(candidate IN LISTS candidates)
        get_filename_component(folder ${candidate} DIRECTORY)
        if(NOT folder MATCHES "^(tests|tools|bench|dist|fuzz)$" AND NOT folder IN_LIST TM_LAYERS
           AND NOT (folder STREQUAL "platform/web" AND NOT EMSCRIPTEN))
            message(FATAL_ERROR "${folder} has a CMakeLists.txt but no row in the layer table of "
                                "cmake/Layers.cmake")
        endif()
    endforeach()
    foreach(folder IN LISTS TM_LAYERS)
        add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
    endforeach()
endfunction()

function(tm_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                             -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # -Wrestrict misfires on std::string concatenation when GCC 12 inlines it at -O2.
        target_compile_options(${target} PRIVATE -Wshadow=local -Wno-restrict)
    endif()
    if(EMSCRIPTEN)
        # JavaScript written inline (EM_ASM) names its arguments $0, $1, ...
        target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)
    endif()
    if(TM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
