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
set(allowed_plots plots)
set(allowed_records records plots numerics formats analysis cluster common platform)
set(allowed_view view analysis cluster common platform)
set(allowed_render render view analysis cluster common platform)
set(allowed_records records plots numerics formats analysis cluster common platform)
set(allowed_workflows workflows records view analysis cluster common platform)
set(allowed_viewer viewer render workflows records view formats analysis cluster common platform)
set(allowed_numerics numerics common platform)
set(allowed_minimizer minimizer numerics common platform)
set(allowed_search search records formats analysis cluster minimizer numerics common platform)
set(allowed_tool tool search records plots render workflows view formats analysis cluster common platform minimizer numerics)
# The public face (include/clusterlab/, implemented in library/) stands above the
# internals and below the programs' own folders: its headers include only each other;
# library/ includes the internals, and of tool/ only the parts that are internals living
# there today (the picture and the figures of info).
set(allowed_clusterlab clusterlab)
set(allowed_library library clusterlab tool search records plots formats analysis cluster common platform minimizer numerics)
# The Python module reaches the library through its public face alone.
set(allowed_python clusterlab)
set(library_tool_headers ClusterInfo.h RenderPicture.h)

set(bad "")
foreach(folder common platform cluster analysis formats plots records view render workflows viewer numerics minimizer search tool
        clusterlab library python)
  set(root ${SOURCE}/${folder})
  if(folder STREQUAL "clusterlab")
    set(root ${SOURCE}/include/clusterlab)
  endif()
  file(GLOB_RECURSE files ${root}/*.h ${root}/*.inl ${root}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*" "\\1" used "${line}")
      list(FIND allowed_${folder} ${used} at)
      if(folder STREQUAL "library" AND used STREQUAL "tool")
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"tool/([^\"]+)\".*" "\\1" header "${line}")
        list(FIND library_tool_headers "${header}" at)
      endif()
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
