# Cross-compiles for Debian's armhf with its cross toolchain
# (apt-get install crossbuild-essential-armhf). Libraries such as GoogleTest come
# from Debian's armhf packages in the multiarch folders, after
# `dpkg --add-architecture armhf`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
