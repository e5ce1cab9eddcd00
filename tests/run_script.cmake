# Runs one end-to-end script with the real game binary, headless, in a fresh data folder.
#   cmake -DLUMO=<lumo> -DSCRIPT=<file.lumo> -DWORK=<dir> -DDATA=<tests/data> -P run_script.cmake
# Header lines of the script choose how the run starts:
#   # scene: NAME    start in that scene instead of the intro
#   # save: FILE     copy tests/data/FILE to <data dir>/saveData/save.dat first
#   # seed: N        seed the game's random generator
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
file(STRINGS "${SCRIPT}" header LIMIT_COUNT 12)
set(args --headless --mute --script "${SCRIPT}" --data-dir "${WORK}/data")
foreach(line IN LISTS header)
  if(line MATCHES "^# *scene: *([^ ]+)")
    list(APPEND args --scene "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# *save: *([^ ]+)")
    file(MAKE_DIRECTORY "${WORK}/data/saveData")
    file(COPY_FILE "${DATA}/${CMAKE_MATCH_1}" "${WORK}/data/saveData/save.dat")
  elseif(line MATCHES "^# *seed: *([0-9]+)")
    list(APPEND args --seed "${CMAKE_MATCH_1}")
  endif()
endforeach()
execute_process(COMMAND "${LUMO}" ${args} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "script ${SCRIPT} failed (exit ${rc})")
endif()
