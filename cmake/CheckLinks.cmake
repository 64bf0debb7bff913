# cmake -DTARGET=<library> "-DLINKED=a|b|..." "-DFORBIDDEN=<regex>" -P CheckLinks.cmake
# The libraries TARGET links (its link graph, clusterlab_link_closure) hold none whose name
# matches FORBIDDEN: the search library reaches no plotting library, however its links
# change below it.
string(REPLACE "|" ";" linked "${LINKED}")
set(bad "")
foreach(l ${linked})
  if(l MATCHES "${FORBIDDEN}")
    string(APPEND bad "  ${l}\n")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${TARGET} links what it must not:\n${bad}")
endif()
message(STATUS "${TARGET} links: ${LINKED}")
