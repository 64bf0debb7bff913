# One include folder per source folder, holding only a link to that folder:
#   <build>/include/<folder>/<folder> -> <source>/<folder>
# A target that names it (directly or through a library it links) can write
# #include "<folder>/X.h"; any other spelling of a folder it does not link fails to
# build. So the include lines follow the link graph, and the link graph has no circle.
function(clusterlab_include_folder target scope folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
