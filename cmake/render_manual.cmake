# cmake -DGROFF=... -DCOL=... -DPAGE=page.1 -DOUTPUT=page.txt -P render_manual.cmake
# Renders a manual page as plain ASCII text with CR LF line ends, for systems
# without man.
# grotty's overstrikes (-c) rather than escape sequences, which col -b then
# removes; -x writes blanks for tabs.
execute_process(
  COMMAND ${GROFF} -mandoc -Tascii -P-c ${PAGE}
  COMMAND ${COL} -bx
  OUTPUT_VARIABLE text
  RESULTS_VARIABLE results)
foreach(result ${results})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Rendering ${PAGE} failed: ${results}")
  endif()
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
