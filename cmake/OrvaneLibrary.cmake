# orvane_library(<name> <folder> <sources>...): the static library of one folder of src/.
#
# Its headers are reached as "<folder>/Name.h" through an include root of its own that holds
# only that folder, so a target sees exactly the folders of the libraries it links: an include
# against the layering (a window reaching into the program's delegate, the core into a window)
# fails to compile, rather than waiting to fail at link time or not failing at all.
function(orvane_library name folder)
  add_library(${name} STATIC ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC orvane_options)
endfunction()
