# repliqo_version_resource(TARGET FILE_NAME DESCRIPTION APP|DLL): the one version resource of
# our binaries, made from the project version (cmake/version.rc.in).
function(repliqo_version_resource target version_file version_description kind)
  if(kind STREQUAL "APP")
    set(version_file_type VFT_APP)
  else()
    set(version_file_type VFT_DLL)
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
