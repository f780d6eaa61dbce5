# Installs the build into a fresh prefix and checks that the program, its
# menu entry and its icons land where a desktop looks for them.
#
#   cmake -DCOSTRUZIONE=<build dir> -DPREFISSO=<empty prefix>
#         -DVOCE=<source desktop entry> -P verifica_installazione.cmake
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
file(READ "${VOCE}" sorgente)
if(NOT installata STREQUAL sorgente)
  message(FATAL_ERROR "the installed desktop entry differs from desktop/")
endif()
# The entry names the program and the icon by the names installed.
foreach(riga "Exec=curvalia" "Icon=curvalia" "StartupWMClass=Curvalia")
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
string(REPLACE ";" ", " elenco "${lati}")
message(STATUS "installed bin/curvalia, the desktop entry and icons of "
               "${elenco} pixels")
