# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain
# (apt-get install g++-mingw-w64-x86-64-posix), and runs what it builds, the
# tests and their discovery included, under Wine (apt-get install wine64).
# (GoogleTest's sources need the C compiler too.) The posix flavour of the compiler is the one with std::thread and the other
# parts of the standard library that need threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Windows has no system C++ runtime: the program carries its own, and the
# threads library the posix flavour needs, so that vorlant.exe runs alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# wine64 itself rather than the `wine` wrapper, which warns on every start
# where the 32-bit Wine is not installed.
find_program(VORLANT_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLANT_WINE64})
