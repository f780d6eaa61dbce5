# Installs the build into a fresh prefix and checks that the program, its
# menu entry, its icons, its MIME types, its man page and its file reader
# land where a desktop, man and the viewer look for them.
#
#   cmake -DCOSTRUZIONE=<build dir> -DPREFISSO=<empty prefix>
#         -DVOCE=<source desktop entry> -DMANUALE=<source man page>
#         -DMINIATURE=<source thumbnailer entry> -DMODELLO=<a mesh file>
#         -P verifica_installazione.cmake
#
# Without COSTRUZIONE it only checks a prefix installed already, as
# scripts/install leaves it.
get_filename_component(PREFISSO "${PREFISSO}" ABSOLUTE)
if(DEFINED COSTRUZIONE)
  file(REMOVE_RECURSE "${PREFISSO}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${COSTRUZIONE}"
                          --prefix "${PREFISSO}"
                  RESULT_VARIABLE esito OUTPUT_QUIET)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${esito}")
  endif()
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
foreach(riga "Exec=curvalia %F" "Icon=curvalia" "StartupWMClass=Curvalia")
  string(FIND "${installata}" "\n${riga}\n" dove)
  if(dove EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${riga}")
  endif()
endforeach()

# The sizes desktops ask for most, each a PNG of the size its folder names,
# with an alpha channel for the transparent background.
set(lati 16 24 32 48 64 128 256)
set(cartelle "${PREFISSO}/share/icons/hicolor")
file(GLOB icone RELATIVE "${cartelle}" "${cartelle}/*/apps/curvalia.png")
list(LENGTH icone quante)
list(LENGTH lati attese)
if(NOT quante EQUAL attese)
  message(FATAL_ERROR "expected ${attese} icons under share/icons/hicolor, "
                      "found ${quante}: ${icone}")
endif()
foreach(lato IN LISTS lati)
  set(icona "${cartelle}/${lato}x${lato}/apps/curvalia.png")
  if(NOT EXISTS "${icona}")
    message(FATAL_ERROR "no ${lato}x${lato} icon")
  endif()
  # Width and height are the two big-endian words after the IHDR tag,
  # followed by the bit depth and the colour type, 6 for RGBA.
  file(READ "${icona}" intestazione LIMIT 26 HEX)
  string(SUBSTRING "${intestazione}" 0 16 firma)
  if(NOT firma STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the ${lato}x${lato} icon is not a PNG")
  endif()
  string(SUBSTRING "${intestazione}" 32 8 larghezza)
  string(SUBSTRING "${intestazione}" 40 8 altezza)
  string(SUBSTRING "${intestazione}" 50 2 colore)
  math(EXPR larghezza "0x${larghezza}")
  math(EXPR altezza "0x${altezza}")
  if(NOT "${larghezza}x${altezza}" STREQUAL "${lato}x${lato}")
    message(FATAL_ERROR
            "the icon is ${larghezza}x${altezza} in ${lato}x${lato}/")
  endif()
  if(NOT colore STREQUAL "06")
    message(FATAL_ERROR "the ${lato}x${lato} icon has no alpha channel "
                        "(colour type ${colore})")
  endif()
endforeach()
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
foreach(lettore curvalia-lettore curvalia-lettore-libreria)
  if(NOT EXISTS "${PREFISSO}/libexec/curvalia/${lettore}")
    message(FATAL_ERROR "libexec/curvalia/${lettore} not installed")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY
                        "${PREFISSO}/bin/curvalia" "${MANUALE}"
                ERROR_VARIABLE detto OUTPUT_QUIET RESULT_VARIABLE esito)
string(FIND "${detto}" "no file is opened" perso)
if(NOT perso EQUAL -1)
  message(FATAL_ERROR "the installed viewer misses its reader: ${detto}")
endif()
# The thumbnailer entry: installed as it is, for the types the desktop
# entry lists, running the installed viewer, which then draws a thumbnail
# with no display.
set(miniature "${PREFISSO}/share/thumbnailers/curvalia.thumbnailer")
if(NOT EXISTS "${miniature}")
  message(FATAL_ERROR "share/thumbnailers/curvalia.thumbnailer not installed")
endif()
file(READ "${miniature}" installata)
file(READ "${MINIATURE}" sorgente)
if(NOT installata STREQUAL sorgente)
  message(FATAL_ERROR "the installed thumbnailer entry differs from desktop/")
endif()
foreach(riga "TryExec=curvalia" "Exec=curvalia --thumbnail %s %i %o")
  string(FIND "${installata}" "\n${riga}\n" dove)
  if(dove EQUAL -1)
    message(FATAL_ERROR "the thumbnailer entry lacks ${riga}")
  endif()
endforeach()
string(REGEX MATCH "\nMimeType=[^\n]*\n" tipi_miniature "${installata}")
string(REGEX MATCH "\nMimeType=[^\n]*\n" tipi_voce "${installata_voce}")
if(tipi_miniature STREQUAL "" OR NOT tipi_miniature STREQUAL tipi_voce)
  message(FATAL_ERROR "the thumbnailer's types are not the desktop entry's: "
                      "${tipi_miniature} against ${tipi_voce}")
endif()
if(NOT EXISTS "${PREFISSO}/libexec/curvalia/curvalia-immagine")
  message(FATAL_ERROR "libexec/curvalia/curvalia-immagine not installed")
endif()
set(disegnata "${PREFISSO}/miniatura-di-prova.png")
file(REMOVE "${disegnata}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY
                        "${PREFISSO}/bin/curvalia" --thumbnail 32 "${MODELLO}"
                        "${disegnata}"
                ERROR_VARIABLE detto OUTPUT_QUIET RESULT_VARIABLE esito)
if(NOT esito EQUAL 0 OR NOT EXISTS "${disegnata}")
  message(FATAL_ERROR "the installed viewer draws no thumbnail: ${detto}")
endif()
file(READ "${disegnata}" firma LIMIT 8 HEX)
file(REMOVE "${disegnata}")
if(NOT firma STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the installed viewer's thumbnail is not a PNG")
endif()
string(REPLACE ";" ", " elenco "${lati}")
message(STATUS "installed bin/curvalia, the reader, the picture program, "
               "the desktop entry, icons of ${elenco} pixels, the MIME "
               "types, the thumbnailer and the man page")
