# cmake -DNM=<nm> -DFILES="a.a|b.a|program" -P CheckToolkitNames.cmake
# The window toolkit's names (glut...) are the toolkit's own: no library outside the
# viewer's toolkit wiring, and no program that draws without the toolkit, defines one.
# The drawing reaches the toolkit's shapes through its drawing toolkit table instead.
string(REPLACE "|" ";" files "${FILES}")
set(bad "")
foreach(f ${files})
  execute_process(COMMAND ${NM} --defined-only -g ${f} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm cannot read ${f}")
  endif()
  string(REGEX MATCHALL "[ \t][A-Za-z][ \t]glut[A-Za-z0-9_]*" found "${symbols}")
  foreach(s ${found})
    string(REGEX REPLACE ".*[ \t]" "" name "${s}")
    string(APPEND bad "${f}: ${name}\n")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "The toolkit's names defined outside the toolkit:\n${bad}")
endif()
