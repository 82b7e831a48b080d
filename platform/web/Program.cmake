# The program of the web build, linked twice from the same objects: `tilemoor` for the browser
# page (tilemoor.js, tilemoor.wasm and the packed assets tilemoor.data, in the build folder's
# app/) and `tilemoor_node` for node (node/tilemoor.js), the headless runner with the data folder
# on the real file system. Included by app/CMakeLists.txt.

# The functions the page calls (platform/web/page.cpp), kept by the linker.
set(web_exports _main _tilemoor_back _tilemoor_type_text _tilemoor_object_rect _tilemoor_automation_run
                _tilemoor_storage_failed)
list(JOIN web_exports "," web_exports)
# Opening audio needs the library functions of library_functions.json (SDL's audio code calls
# them from JavaScript); a file, since their names begin with "$".
set(web_common_links
    -fexceptions -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library_functions.json
    "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"cwrap\",\"UTF8ToString\",\"FS\",\"ENV\"]"
    "-sEXPORTED_FUNCTIONS=[${web_exports}]")
target_link_options(tilemoor PRIVATE ${web_common_links} -sENVIRONMENT=web -lidbfs.js
                    -sFORCE_FILESYSTEM=1 --pre-js ${CMAKE_CURRENT_LIST_DIR}/pre.js
                    --preload-file ${TM_ASSET_DIR}@/assets)
set_target_properties(tilemoor PROPERTIES SUFFIX ".js"
                      LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pre.js)

add_executable(tilemoor_node main.cpp)
tm_layer_include_root(tilemoor_node app)
target_link_libraries(tilemoor_node PRIVATE tm_app CLI11::CLI11)
target_compile_definitions(tilemoor_node PRIVATE TM_VERSION="${PROJECT_VERSION}")
tm_warnings(tilemoor_node)
# The run's exit code is the process's (EXIT_RUNTIME); the environment is node's own.
target_link_options(tilemoor_node PRIVATE ${web_common_links} -sENVIRONMENT=node -sNODERAWFS=1
                    -sEXIT_RUNTIME=1 --pre-js ${CMAKE_CURRENT_LIST_DIR}/pre.js)
set_target_properties(tilemoor_node PROPERTIES OUTPUT_NAME tilemoor SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node
                      LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pre.js)
