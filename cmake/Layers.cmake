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

# tm_layer(<target> FOLDER <folder> SOURCES <files> USES <folders> LINKS <targets>)
function(tm_layer target)
    cmake_parse_arguments(L "" "FOLDER" "SOURCES;USES;LINKS" ${ARGN})
    add_library(${target} STATIC ${L_SOURCES})
    tm_include_farm(${target} ${L_FOLDER} ${L_USES})
    target_link_libraries(${target} PUBLIC ${L_LINKS})
    tm_warnings(${target})
endfunction()

function(tm_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                             -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # -Wrestrict misfires on std::string concatenation when GCC 12 inlines it at -O2.
        target_compile_options(${target} PRIVATE -Wshadow=local -Wno-restrict)
    endif()
    if(TM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
