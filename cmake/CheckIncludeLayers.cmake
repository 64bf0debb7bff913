# cmake -DSOURCE=<source folder> -P CheckIncludeLayers.cmake
# Every #include "folder/X.h" in a program folder must name its own folder or one below
# it. The libraries' include folders make a wrong include fail to build where a source
# file of the folder includes it; this check also covers headers that only a higher
# layer happens to compile.
set(allowed_common common)
set(allowed_platform platform)
set(allowed_cluster cluster common platform)
set(allowed_analysis analysis cluster common platform)
set(allowed_formats formats analysis cluster common platform)
set(allowed_records records numerics formats analysis cluster common platform)
# The report on a table (the overview and its plots) stands on the records; nothing
# includes it but the face (library/) and the tool files still on the internals.
set(allowed_report report records numerics formats analysis cluster common platform)
set(allowed_view view analysis cluster common platform)
set(allowed_render render view analysis cluster common platform)
set(allowed_workflows workflows records view analysis cluster common platform)
set(allowed_viewer viewer render workflows records view formats analysis cluster common platform)
set(allowed_numerics numerics common platform)
set(allowed_minimizer minimizer numerics common platform)
set(allowed_search search records formats analysis cluster minimizer numerics common platform)
# clustertool's commands stand on the public face: they include only it and each other.
set(allowed_tool tool clusterlab)
# The public face (include/clusterlab/, implemented in library/) stands above the
# internals and below the programs' own folders: its headers include only each other;
# library/ includes the internals and nothing of tool/.
set(allowed_clusterlab clusterlab)
set(allowed_library library clusterlab search records report render view formats analysis cluster common platform
    minimizer numerics)
# The Python module reaches the library through its public face alone.
set(allowed_python clusterlab)

set(bad "")
foreach(folder common platform cluster analysis formats records report view render workflows viewer numerics minimizer search tool
        clusterlab library python)
  set(root ${SOURCE}/${folder})
  if(folder STREQUAL "clusterlab")
    set(root ${SOURCE}/include/clusterlab)
  endif()
  file(GLOB_RECURSE files ${root}/*.h ${root}/*.inl ${root}/*.cpp)
  foreach(f ${files})
    set(allowed ${allowed_${folder}})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
    # The positions type is the face's header of the standard library alone, and every
    # layer names it through common/Positions.h.
    if(folder STREQUAL "common")
      list(FILTER lines EXCLUDE REGEX "^[ \t]*#[ \t]*include[ \t]*\"clusterlab/Positions.h\"")
    endif()
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*" "\\1" used "${line}")
      list(FIND allowed ${used} at)
      if(at EQUAL -1)
        file(RELATIVE_PATH rel ${SOURCE} ${f})
        string(APPEND bad "${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Includes of a folder above the including one:\n${bad}")
endif()
