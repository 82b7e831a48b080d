# Run by CPack on the staged install before it packs the .deb (CPACK_PRE_BUILD_SCRIPTS): turns the
# layout of a plain install into Debian's.
# - The program moves to /usr/games, where Debian keeps games, and the launcher names it there
#   (a session's PATH does not always hold /usr/games).
# - The Latin font becomes a link to the identical file of fonts-quicksand, which the package
#   depends on; the packaging stops if the two files differ, since the look would change.
# - The man page is compressed; the Debian changelog and the lintian overrides are added.
# The copyright file is installed by every install (dist/CMakeLists.txt).

# Other package kinds (cpack -G TGZ) keep the plain install's layout.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${usr}/share/tilemoor")
    message(FATAL_ERROR "No staged install in ${usr}")
endif()

# Compresses a staged file in place as Debian policy asks: best compression, no name or time stamp.
function(tm_gzip file)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Cannot compress ${file}")
    endif()
endfunction()

file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/tilemoor" "${usr}/games/tilemoor")
file(GLOB left "${usr}/bin/*")
if(left)
    message(FATAL_ERROR "Unexpected programs in /usr/bin: ${left}")
endif()
file(REMOVE_RECURSE "${usr}/bin")

set(launcher "${usr}/share/applications/${CPACK_TM_APP_ID}.desktop")
file(READ "${launcher}" text)
string(REPLACE "\nExec=tilemoor\n" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/tilemoor\n"
       moved "${text}")
if(moved STREQUAL text)
    message(FATAL_ERROR "The launcher ${launcher} has no Exec=tilemoor line to move")
endif()
file(WRITE "${launcher}" "${moved}")

set(font "${usr}/share/tilemoor/fonts/Quicksand-Medium.ttf")
set(system_font "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf")
if(NOT EXISTS "${system_font}")
    message(FATAL_ERROR "${system_font} is missing: install fonts-quicksand to build the package, "
                        "which links to it")
endif()
file(SHA256 "${font}" ours)
file(SHA256 "${system_font}" theirs)
if(NOT ours STREQUAL theirs)
    message(FATAL_ERROR "assets/fonts/Quicksand-Medium.ttf differs from fonts-quicksand's "
                        "${system_font}: the package would not draw as the game does")
endif()
file(REMOVE "${font}")
file(CREATE_LINK "../../fonts/truetype/quicksand/Quicksand-Medium.ttf" "${font}" SYMBOLIC)

tm_gzip("${usr}/share/man/man6/tilemoor.6")

set(doc "${usr}/share/doc/tilemoor")
file(COPY_FILE "${CPACK_TM_DEB_CHANGELOG}" "${doc}/changelog.Debian")
tm_gzip("${doc}/changelog.Debian")

file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_TM_LINTIAN_OVERRIDES}" "${usr}/share/lintian/overrides/tilemoor")
