# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers. The
# POSIX-thread variants are the ones whose C++ library has std::thread and
# std::mutex, which Qt needs. Used both for Qt's own libraries and for the
# program, so that both are built by the same compiler and run-time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(COATWISE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${COATWISE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${COATWISE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${COATWISE_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW tree and from the prefixes given in
# CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH (the Windows Qt); programs run during
# the build are Linux ones.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${COATWISE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
