# One include folder per source folder, holding only a link to that folder:
#   <build>/include/<folder>/<folder> -> <source>/<folder>
# A target that names it (directly or through a library it links) can write
# #include "<folder>/X.h"; any other spelling of a folder it does not link fails to
# build. So the include lines follow the link graph, and the link graph has no circle.
function(clusterlab_include_folder target scope folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  set(link ${root}/${folder})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  set(current "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
  endif()
  # Made anew when missing or pointing elsewhere (a build folder kept across a moved
  # source tree).
  if(NOT current STREQUAL source)
    file(MAKE_DIRECTORY ${root})
    file(REMOVE ${link})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
