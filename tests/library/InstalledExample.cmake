# cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DWORK=<empty folder> -P InstalledExample.cmake
#
# Installs the build into a prefix of its own, builds examples/library against the
# installed package (find_package(clusterlab)) outside the tree, and checks that the
# example's relaxed cluster and its seeded search give the very files the command line
# gives: `clustertool relax` and `clustertool search 13 --steps 60 -j 1 --seed 11`.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/cli ${WORK}/lib)
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(f include/clusterlab/clusterlab.h bin/kelvix lib/cmake/clusterlab/clusterlabConfig.cmake)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${SOURCE}/examples/library -B ${WORK}/example -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo)
run(${CMAKE_COMMAND} --build ${WORK}/example)

# The same start in both folders: a lattice cut a little out of shape, and empty tables.
foreach(side cli lib)
  configure_file(${SOURCE}/examples/to38.txt ${WORK}/${side}/to38.txt COPYONLY)
  run(${prefix}/bin/clustertool table --new ${WORK}/${side}/TabPot.dat)
endforeach()
run(${prefix}/bin/clustertool relax -j 1 ${WORK}/cli/to38.txt)
run(${prefix}/bin/clustertool search 13 --steps 60 -j 1 --seed 11 --table ${WORK}/cli/TabPot.dat)
run(${WORK}/example/relax_and_search ${WORK}/lib/to38.txt ${WORK}/lib/relaxed.txt ${WORK}/lib/TabPot.dat 13 60 11)

foreach(pair "cli/to38.txt:lib/relaxed.txt" "cli/TabPot.dat:lib/TabPot.dat" "cli/da013.000:lib/da013.000")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 a)
  list(GET pair 1 b)
  if(NOT EXISTS ${WORK}/${a} OR NOT EXISTS ${WORK}/${b})
    message(FATAL_ERROR "missing: ${a} or ${b}")
  endif()
  file(READ ${WORK}/${a} ta)
  file(READ ${WORK}/${b} tb)
  if(NOT ta STREQUAL tb)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endforeach()
message(STATUS "the installed library's example gives the command line's files")
