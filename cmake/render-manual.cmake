# Renders the manual page as plain text for the Windows .zip, where there is
# no man(1): groff's ASCII output without any overstriking for bold or
# underline, with CR LF line ends for Notepad. Any groff warning fails the
# build, so the text is never a broken rendering of the page.
#
# Usage: cmake -DGROFF=... -DMANUAL=doc/trelvik.1 -DOUTPUT=trelvik.txt -P render-manual.cmake
execute_process(
  COMMAND "${GROFF}" -man -Tascii -ww -P-cbou "${MANUAL}"
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${MANUAL} cleanly:\n${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
