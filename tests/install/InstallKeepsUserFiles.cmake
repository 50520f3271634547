# Installs the built program twice into a fresh program folder, the way ./run.sh
# does, with the user's changes in between: an edited data file must come through
# the second install as the user left it, a deleted one must come back.
# Expects BUILD_DIR, SOURCE_DIR and WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/ZPT-Simulator")

function(install_program)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The install failed: ${output}")
  endif()
endfunction()

function(expect_same_as_shipped name)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/data/${name}" "${prefix}/${name}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} is not the shipped file after the install")
  endif()
endfunction()

install_program()
file(GLOB shipped LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/data" "${SOURCE_DIR}/data/*")
list(LENGTH shipped count)
if(count LESS 2)
  message(FATAL_ERROR "Expected the shipped data files in ${SOURCE_DIR}/data")
endif()
foreach(name IN LISTS shipped)
  expect_same_as_shipped("${name}")
endforeach()
# The Statistics window is loaded from beside the program.
foreach(name ZPT-Simulator zpt-statistics.so)
  if(NOT EXISTS "${prefix}/${name}")
    message(FATAL_ERROR "The program folder lacks ${name}")
  endif()
endforeach()

# The user edits the power list, deletes the sample member list, saves a pool.
set(edited "100\nKW\nQRP\n")
file(WRITE "${prefix}/ARRL-DX-Powers.txt" "${edited}")
file(REMOVE "${prefix}/Sample-Vexil-Members.csv")
file(WRITE "${prefix}/MyPool.txt" "<D,K1ABC,BOB,12,0,25,127,>\r\n")

install_program()
file(READ "${prefix}/ARRL-DX-Powers.txt" after)
if(NOT after STREQUAL edited)
  message(FATAL_ERROR "The install replaced the edited ARRL-DX-Powers.txt; it now holds:\n${after}")
endif()
expect_same_as_shipped("Sample-Vexil-Members.csv")
if(NOT EXISTS "${prefix}/MyPool.txt")
  message(FATAL_ERROR "The install removed the user's pool file")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
