# Scintilla and its Win32 layer from Debian's scite source package (scripts/setup.sh), built
# statically and small: no regular expressions, unused sections dropped at link time.
set(SCINTILLA_DIR "${CMAKE_SOURCE_DIR}/.deps/scite/scintilla" CACHE PATH "Scintilla sources")
if(NOT EXISTS "${SCINTILLA_DIR}/win32/ScintillaWin.cxx")
  message(FATAL_ERROR "Scintilla sources missing in ${SCINTILLA_DIR}: run scripts/setup.sh")
endif()
file(GLOB scintilla_sources ${SCINTILLA_DIR}/src/*.cxx)
list(APPEND scintilla_sources ${SCINTILLA_DIR}/win32/ScintillaWin.cxx ${SCINTILLA_DIR}/win32/PlatWin.cxx
     ${SCINTILLA_DIR}/win32/HanjaDic.cxx)
add_library(scintilla STATIC ${scintilla_sources})
target_include_directories(scintilla PUBLIC ${SCINTILLA_DIR}/include PRIVATE ${SCINTILLA_DIR}/src ${SCINTILLA_DIR}/win32)
target_compile_definitions(scintilla PRIVATE NO_CXX11_REGEX)
# Its sources are not ours: their own warnings and the narrow-literal charset do not apply.
target_compile_options(scintilla PRIVATE -Os -w -ffunction-sections -fdata-sections -finput-charset=UTF-8 -fexec-charset=UTF-8)
target_link_libraries(scintilla PUBLIC imm32 ole32 uuid oleaut32 msimg32 gdi32 user32)
target_link_options(scintilla INTERFACE -Wl,--gc-sections)
