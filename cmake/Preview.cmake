# The demo also renders the sample's bulletin as a PNG, when ansilove is
# installed, so that its colours can be seen without a bulletin board.

find_program(VORLANT_ANSILOVE ansilove DOC "Renders bulletins to PNG for the demo's preview")

if(VORLANT_ANSILOVE)
  add_custom_command(TARGET demo POST_BUILD
    COMMAND ${VORLANT_ANSILOVE} -q -t pcb -o bulletin.png bulletin
    COMMAND ${CMAKE_COMMAND} -E echo "Preview written to ${CMAKE_BINARY_DIR}/bulletin.png"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
else()
  add_custom_command(TARGET demo POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E echo
            "No preview: install ansilove (apt-get install ansilove) to get bulletin.png"
    VERBATIM)
endif()
