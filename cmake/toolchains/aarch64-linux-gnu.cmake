# Cross-compiles for Debian's arm64 with its cross toolchain
# (apt-get install crossbuild-essential-arm64). Libraries such as GoogleTest come
# from Debian's arm64 packages in the multiarch folders, after
# `dpkg --add-architecture arm64`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
