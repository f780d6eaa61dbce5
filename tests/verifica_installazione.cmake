# Installs the build into a fresh prefix and checks that the program, its
# menu entry, its icon, its MIME types and its man page land where a
# desktop and man look for them.
#
#   cmake -DCOSTRUZIONE=<build dir> -DPREFISSO=<empty prefix>
#         -DVOCE=<source desktop entry> -DMANUALE=<source man page>
#         -P verifica_installazione.cmake
file(REMOVE_RECURSE "${PREFISSO}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${COSTRUZIONE}"
                        --prefix "${PREFISSO}"
                RESULT_VARIABLE esito OUTPUT_QUIET)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${esito}")
endif()

if(NOT EXISTS "${PREFISSO}/bin/curvalia")
  message(FATAL_ERROR "bin/curvalia not installed")
endif()

set(voce "${PREFISSO}/share/applications/curvalia.desktop")
if(NOT EXISTS "${voce}")
  message(FATAL_ERROR "share/applications/curvalia.desktop not installed")
endif()
file(READ "${voce}" installata)
set(installata_voce "${installata}")
file(READ "${VOCE}" sorgente)
if(NOT installata STREQUAL sorgente)
  message(FATAL_ERROR "the installed desktop entry differs from desktop/")
endif()
# The entry names the program and the icon by the names installed.
foreach(riga "Exec=curvalia %F" "Icon=curvalia")
  string(FIND "${installata}" "\n${riga}\n" dove)
  if(dove EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${riga}")
  endif()
endforeach()

file(GLOB icone "${PREFISSO}/share/icons/hicolor/*/apps/curvalia.png")
list(LENGTH icone quante)
if(NOT quante EQUAL 1)
  message(FATAL_ERROR "expected one icon under share/icons/hicolor, found ${quante}")
endif()
# A PNG of the size its folder names: width and height are the two
# big-endian words after the IHDR tag.
get_filename_component(cartella "${icone}" DIRECTORY)
get_filename_component(cartella "${cartella}" DIRECTORY)
get_filename_component(misura "${cartella}" NAME)
file(READ "${icone}" intestazione LIMIT 24 HEX)
string(SUBSTRING "${intestazione}" 0 16 firma)
if(NOT firma STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the icon is not a PNG")
endif()
string(SUBSTRING "${intestazione}" 32 8 larghezza)
string(SUBSTRING "${intestazione}" 40 8 altezza)
math(EXPR larghezza "0x${larghezza}")
math(EXPR altezza "0x${altezza}")
if(NOT misura STREQUAL "${larghezza}x${altezza}")
  message(FATAL_ERROR "the icon is ${larghezza}x${altezza} in ${misura}/")
endif()

set(pagina "${PREFISSO}/share/man/man1/curvalia.1")
if(NOT EXISTS "${pagina}")
  message(FATAL_ERROR "share/man/man1/curvalia.1 not installed")
endif()
file(READ "${pagina}" installata)
file(READ "${MANUALE}" sorgente)
if(NOT installata STREQUAL sorgente)
  message(FATAL_ERROR "the installed man page differs from the source's")
endif()

# Every type the entry lists for OFF and PLY is defined by the package
# installed beside it.
set(tipi "${PREFISSO}/share/mime/packages/curvalia.xml")
if(NOT EXISTS "${tipi}")
  message(FATAL_ERROR "share/mime/packages/curvalia.xml not installed")
endif()
file(READ "${tipi}" definiti)
foreach(tipo "model/x-off" "model/x-ply")
  string(FIND "${installata_voce}" "${tipo};" elencato)
  string(FIND "${definiti}" "type=\"${tipo}\"" definito)
  if(elencato EQUAL -1 OR definito EQUAL -1)
    message(FATAL_ERROR "${tipo} is not both listed and defined")
  endif()
endforeach()
# The reader, where the installed viewer looks for it: started on a file
# with no display, the viewer starts its reader before GLUT gives up, and
# says so only when it finds none.
if(NOT EXISTS "${PREFISSO}/libexec/curvalia/curvalia-lettore")
  message(FATAL_ERROR "libexec/curvalia/curvalia-lettore not installed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY
                        "${PREFISSO}/bin/curvalia" "${MANUALE}"
                ERROR_VARIABLE detto OUTPUT_QUIET RESULT_VARIABLE esito)
string(FIND "${detto}" "no file is opened" perso)
if(NOT perso EQUAL -1)
  message(FATAL_ERROR "the installed viewer misses its reader: ${detto}")
endif()
message(STATUS "installed bin/curvalia, the reader, the desktop entry, a ${misura} icon, "
               "the MIME types and the man page")
