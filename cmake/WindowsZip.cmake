# Puts the Windows zip together; run by the windows_zip target as
# cmake -DPROGRAM=... -DSOURCE_DIR=... -DSTAGING_DIR=... -DFOLDER=... -DZIP=... -DGROFF=... -P
#
# The zip holds one folder, FOLDER, which holds the program, the sample
# listing exactly as it is, and the README, the licence and the manual as
# text with CR LF line ends, which every Windows editor shows as lines. The
# manual is rendered as plain text (no overstrikes, no escape sequences) at
# the width of a console window. Every entry gets the same modification time
# (the archiver still records the others, so two packings differ there).
file(REMOVE_RECURSE ${STAGING_DIR})
set(folder ${STAGING_DIR}/${FOLDER})
file(MAKE_DIRECTORY ${folder})

function(copy_as_windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

execute_process(
  COMMAND ${GROFF} -man -Tascii -P-cbou ${SOURCE_DIR}/man/vorlant.1
  OUTPUT_FILE ${folder}/vorlant.1.txt
  RESULT_VARIABLE rendered
  COMMAND_ERROR_IS_FATAL ANY)
copy_as_windows_text(${folder}/vorlant.1.txt ${folder}/MANUAL.txt)
file(REMOVE ${folder}/vorlant.1.txt)
copy_as_windows_text(${SOURCE_DIR}/README.md ${folder}/README.md)
copy_as_windows_text(${SOURCE_DIR}/LICENSE ${folder}/LICENSE.txt)
file(COPY_FILE ${SOURCE_DIR}/examples/quernal.txt ${folder}/quernal.txt)
file(COPY_FILE ${PROGRAM} ${folder}/vorlant.exe)

file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2026-01-01 00:00:00Z" ${FOLDER}
  WORKING_DIRECTORY ${STAGING_DIR}
  COMMAND_ERROR_IS_FATAL ANY)
