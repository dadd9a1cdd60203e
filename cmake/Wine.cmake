# Programs built for Windows run under Wine here: the tests, their discovery
# and the packaging check. A persistent wineserver keeps each start at a
# few hundredths of a second instead of seconds; it goes an hour after the
# last program ends. Starting it here also starts Wine's background
# programs (and makes its prefix, ~/.wine, the first time), once, rather
# than inside the first test's time limit.
#
# The server and the background programs outlive the call, and keep every
# descriptor they inherit: one left open on the output pipe of ninja or
# ctest would keep those waiting for them. They start with nothing open but
# /dev/null.
get_filename_component(wine_folder ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(VORLANT_WINESERVER NAMES wineserver wineserver64 PATHS ${wine_folder} /usr/lib/wine
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(start_detached [=[
for fd in $(ls /proc/$$/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done
exec "$@" </dev/null >/dev/null 2>&1
]=])
execute_process(COMMAND bash -c "${start_detached}" bash ${VORLANT_WINESERVER} -p3600)
execute_process(COMMAND bash -c "${start_detached}" bash ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                RESULT_VARIABLE wineboot_result)
if(NOT wineboot_result EQUAL 0)
  message(FATAL_ERROR "Wine does not start (${CMAKE_CROSSCOMPILING_EMULATOR} wineboot: "
                      "${wineboot_result})")
endif()
