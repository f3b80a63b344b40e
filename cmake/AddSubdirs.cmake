# SPDX-License-Identifier: MIT
# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so
# each piece of the project owns its own subfolder.
file(GLOB _tarnix_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(SORT _tarnix_children)
foreach(_child ${_tarnix_children})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
     AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
    add_subdirectory(${_child})
  endif()
endforeach()
