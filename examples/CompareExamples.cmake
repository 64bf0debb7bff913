# Regenerates the sample set into WORK and compares every file with the one in EXAMPLES.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GENERATOR} all ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cluster_examples all failed: ${rc}")
endif()
set(names ico13.txt ico55.txt ico147.txt cubo13.txt hcp13.txt to38.txt
          fcc_lattice_4000.txt cubic_lattice_4000.txt TabPot.dat)
foreach(n ${names})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${n} ${EXAMPLES}/${n}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${n} differs from the regenerated file")
  endif()
endforeach()
