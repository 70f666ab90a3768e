# The update package: the installed program folder as a ZIP archive whose entries start at the
# program folder (no top folder, so it unpacks over an installation) and hold none of the
# user's files (config.ini, bin\config.ini, data\; the updater would keep the user's own
# anyway, see tk::IsUserFileEntry). Run by the update-package target:
#   cmake -DBUILD_DIR=<build tree> -DOUT=<archive> -P update_package.cmake
set(stage "${BUILD_DIR}/update-package")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}" OUTPUT_QUIET
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "update-package: installing into ${stage} failed")
endif()
file(REMOVE "${stage}/config.ini" "${stage}/bin/config.ini")
file(REMOVE_RECURSE "${stage}/data")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(SORT files)
file(REMOVE "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}" --format=zip ${files} WORKING_DIRECTORY "${stage}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "update-package: writing ${OUT} failed")
endif()
message(STATUS "update package: ${OUT}")
