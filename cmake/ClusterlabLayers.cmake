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

# Gives every target that a top-level program folder defines the include folder of that
# folder: a library PUBLIC (its users include its headers), a program PRIVATE. Called
# once, after every folder is added, so a new folder's targets need no line of their own.
# The tests, the benchmarks and the examples name no folder of their own this way, nor
# the public face (library/ names its folder only privately: an installed target names
# include/ alone).
function(clusterlab_give_include_folders)
  get_property(dirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(dir ${dirs})
    get_filename_component(folder ${dir} NAME)
    if(folder MATCHES "^(tests|bench|examples|library|python)$")
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        clusterlab_include_folder(${t} PRIVATE ${folder})
      elseif(type STREQUAL "INTERFACE_LIBRARY")
        clusterlab_include_folder(${t} INTERFACE ${folder})
      elseif(type MATCHES "LIBRARY$")
        clusterlab_include_folder(${t} PUBLIC ${folder})
      endif()
    endforeach()
  endforeach()
endfunction()

# Every library target links, directly or through the libraries it links (also privately,
# as a static library passes them on), into out: the link graph below target.
function(clusterlab_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${t} ${property})
      if(NOT links)
        continue()
      endif()
      foreach(l ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        if(NOT l IN_LIST seen)
          list(APPEND seen ${l})
          if(TARGET ${l})
            list(APPEND todo ${l})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
