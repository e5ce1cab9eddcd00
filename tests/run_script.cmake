# Runs one end-to-end script with the game binary, headless, in a fresh work folder.
#   cmake -DLUMO=<binary> -DSCRIPT=<file.lumo> -DWORK=<dir> -DDATA=<tests/data> -P run_script.cmake
# Header comments at the top of the script choose how the run starts:
#   # scene: NAME    start in that scene (the game otherwise starts with its first scene)
#   # save: FILE     copy tests/data/FILE to <data-dir>/saveData/save.dat before the run
#   # seed: N        seed the game's random generator with N (--seed)
# Relative file names in the script (screenshots, dumps) land in the work folder.
foreach(v LUMO SCRIPT WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_script.cmake needs -D${v}=...")
  endif()
endforeach()

file(STRINGS "${SCRIPT}" lines)
set(scene "")
set(save "")
set(seed "")
set(then "")
set(size "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^#")
    break()
  endif()
  if(line MATCHES "^#[ \t]*scene:[ \t]*(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" scene)
  elseif(line MATCHES "^#[ \t]*save:[ \t]*(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" save)
  elseif(line MATCHES "^#[ \t]*seed:[ \t]*([0-9]+)[ \t]*$")
    set(seed "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^#[ \t]*size:[ \t]*([0-9]+)x([0-9]+)[ \t]*$")
    set(size --width ${CMAKE_MATCH_1} --height ${CMAKE_MATCH_2})
  elseif(line MATCHES "^#[ \t]*then:[ \t]*(.+)$")
    string(STRIP "${CMAKE_MATCH_1}" next)
    list(APPEND then "${next}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
if(save)
  if(NOT EXISTS "${DATA}/${save}")
    message(FATAL_ERROR "the save file '${save}' named by ${SCRIPT} is not in ${DATA}")
  endif()
  file(MAKE_DIRECTORY "${WORK}/data/saveData")
  file(COPY_FILE "${DATA}/${save}" "${WORK}/data/saveData/save.dat")
endif()

set(args --headless ${size})
if(scene)
  list(APPEND args --scene "${scene}")
endif()
if(NOT seed STREQUAL "")
  list(APPEND args --seed "${seed}")
endif()
list(APPEND args --script "${SCRIPT}" --data-dir "${WORK}/data")
execute_process(COMMAND "${LUMO}" ${args}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status '${status}'")
endif()

# Every screenshot the script asked for must have been written.
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*screenshot[ \t]+([^ \t#]+)")
    set(shot "${CMAKE_MATCH_1}")
    if(NOT IS_ABSOLUTE "${shot}")
      set(shot "${WORK}/${shot}")
    endif()
    if(NOT EXISTS "${shot}")
      message(FATAL_ERROR "the screenshot ${shot} was not written")
    endif()
    file(SIZE "${shot}" size)
    if(size EQUAL 0)
      message(FATAL_ERROR "the screenshot ${shot} is empty")
    endif()
  endif()
endforeach()

# "# then: FILE" (a script under tests/, several allowed): a later launch of the game on the
# same data folder, started from its first scene, run once the script above has passed.
get_filename_component(tests_dir "${SCRIPT}" DIRECTORY)
get_filename_component(tests_dir "${tests_dir}" DIRECTORY)
foreach(next IN LISTS then)
  execute_process(COMMAND "${LUMO}" --headless --script "${tests_dir}/${next}" --data-dir "${WORK}/data"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  message("${out}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${next} (a later launch after ${SCRIPT}) ended with status '${status}'")
  endif()
endforeach()
