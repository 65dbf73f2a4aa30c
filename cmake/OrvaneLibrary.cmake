# orvane_library(<name> <folder> [WIDGETS] <sources>...): the static library of one folder of
# src/; WIDGETS for a library of windows, whose sources share the widgets' headers too.
#
# Its headers are reached as "<folder>/Name.h" through an include root of its own that holds
# only that folder, so a target sees exactly the folders of the libraries it links: an include
# against the layering (a window reaching into the program's delegate, the core into a window)
# fails to compile, rather than waiting to fail at link time or not failing at all.
function(orvane_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 library "WIDGETS" "" "")
  add_library(${name} STATIC ${library_UNPARSED_ARGUMENTS})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC orvane_options)
  if(library_WIDGETS)
    orvane_precompile_headers(${name} WIDGETS)
  else()
    orvane_precompile_headers(${name})
  endif()
endfunction()
