# Runs the instrumented assembler KORA on the bundled example and on every source of the
# golden cases, copied to WORK_DIR so that the source tree stays untouched; the profile it
# leaves in PROFILE_DIR starts afresh each time. The example, a whole program, is assembled
# with a listing, with the cross-reference map and with neither; the golden cases, mostly
# the edge cases of the rules, once each, so that they do not outweigh it.
file(REMOVE_RECURSE ${PROFILE_DIR} ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/examples ${SOURCE_DIR}/tests/golden/cases DESTINATION ${WORK_DIR})
foreach(options IN ITEMS "" "-x" "-l")
  execute_process(COMMAND ${KORA} ${options} monitor.asm WORKING_DIRECTORY ${WORK_DIR}/examples
                  OUTPUT_QUIET ERROR_QUIET)
endforeach()
file(GLOB_RECURSE sources ${WORK_DIR}/cases/*.asm)
foreach(source IN LISTS sources)
  get_filename_component(directory ${source} DIRECTORY)
  get_filename_component(name ${source} NAME)
  # Cases that must fail fail here too; their exit status is no concern of the profile.
  execute_process(COMMAND ${KORA} ${name} WORKING_DIRECTORY ${directory} OUTPUT_QUIET ERROR_QUIET)
endforeach()
file(MAKE_DIRECTORY ${PROFILE_DIR})
file(TOUCH ${PROFILE_DIR}/trained.stamp)
