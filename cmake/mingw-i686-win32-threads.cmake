# The module file's toolchain: mingw-i686.cmake with the win32 thread model, whose runtime
# needs no winpthreads and so imports nothing that Windows XP lacks.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-win32)
