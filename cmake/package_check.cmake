# Run by CPack on the staged program folder before it is zipped (CPACK_PRE_BUILD_SCRIPTS):
# a release must be able to take updates, and where the maker's code-signing certificate is
# given its four binaries are signed with it (Authenticode, Debian's osslsigncode), so that
# Windows names the publisher when the download is started.
if(NOT CPACK_REPLIQO_UPDATE_PUBLIC_KEY)
  message(FATAL_ERROR
    "Refusing to package a release without REPLIQO_UPDATE_PUBLIC_KEY: it could never take an update.\n"
    "Configure with the release preset, giving the maker's key and update server, e.g.\n"
    "  REPLIQO_UPDATE_PUBLIC_KEY=<128 hex digits> REPLIQO_UPDATE_SERVER=https://host/ cmake --preset release\n"
    "  cmake --build --preset release --target package")
endif()

if(NOT CPACK_REPLIQO_CODESIGN_CERT)
  message(STATUS "REPLIQO_CODESIGN_CERT not given: the binaries are not signed")
  return()
endif()
if(NOT CPACK_REPLIQO_CODESIGN_KEY)
  message(FATAL_ERROR "REPLIQO_CODESIGN_CERT is given without REPLIQO_CODESIGN_KEY (its private key)")
endif()
find_program(OSSLSIGNCODE osslsigncode)
if(NOT OSSLSIGNCODE)
  message(FATAL_ERROR "osslsigncode is needed to sign the binaries (Debian package osslsigncode)")
endif()
# The key's pass phrase, when it has one, comes from the environment only, never the cache.
set(pass)
if(DEFINED ENV{REPLIQO_CODESIGN_PASSWORD})
  set(pass -pass "$ENV{REPLIQO_CODESIGN_PASSWORD}")
endif()
set(timestamp)
if(CPACK_REPLIQO_CODESIGN_TIMESTAMP)
  set(timestamp -ts "${CPACK_REPLIQO_CODESIGN_TIMESTAMP}")
endif()
foreach(binary ${CPACK_REPLIQO_BINARIES})
  set(file "${CPACK_TEMPORARY_DIRECTORY}/${binary}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${binary} is missing from the staged program folder")
  endif()
  file(REMOVE "${file}.signed")
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${CPACK_REPLIQO_CODESIGN_CERT}" -key "${CPACK_REPLIQO_CODESIGN_KEY}" ${pass}
            -h sha256 -n "${CPACK_PACKAGE_NAME}" -i "${CPACK_REPLIQO_HOME_PAGE}" ${timestamp}
            -in "${file}" -out "${file}.signed"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    file(REMOVE "${file}.signed")
    message(FATAL_ERROR "Signing ${binary} failed:\n${output}")
  endif()
  file(RENAME "${file}.signed" "${file}")
  message(STATUS "Signed ${binary}")
endforeach()
