# Installs the data files beside the program, but only those the program folder
# lacks: a file there may hold the user's edits (the power list is meant to be
# edited), so an existing one is never replaced. A file new to this version is added.
# Expects ZPT_DATA_SOURCE, the folder holding the shipped data files.
file(GLOB_RECURSE zpt_data_files LIST_DIRECTORIES false RELATIVE "${ZPT_DATA_SOURCE}" "${ZPT_DATA_SOURCE}/*")
foreach(name IN LISTS zpt_data_files)
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${name}")
  if(EXISTS "${target}" OR IS_SYMLINK "${target}")
    message(STATUS "Kept: ${target}")
    continue()
  endif()
  get_filename_component(subfolder "${name}" DIRECTORY)
  file(INSTALL "${ZPT_DATA_SOURCE}/${name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${subfolder}")
endforeach()
