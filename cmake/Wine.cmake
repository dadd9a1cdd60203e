# Programs built for Windows run under Wine here: the tests, their discovery
# and the packaging check. A persistent wineserver keeps each start at a
# few hundredths of a second instead of seconds; it goes an hour after the
# last program ends. The first start also makes Wine's prefix (~/.wine),
# which is done here once rather than inside the first test's time limit.
get_filename_component(wine_folder ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(VORLANT_WINESERVER NAMES wineserver wineserver64 PATHS ${wine_folder} /usr/lib/wine
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The server and the programs wineboot leaves running outlive the call: they
# must not hold its output open, or the call would wait for them.
execute_process(COMMAND ${VORLANT_WINESERVER} -p3600 OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                RESULT_VARIABLE wineboot_result OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
if(NOT wineboot_result EQUAL 0)
  message(FATAL_ERROR "Wine does not start (${CMAKE_CROSSCOMPILING_EMULATOR} wineboot: "
                      "${wineboot_result})")
endif()
