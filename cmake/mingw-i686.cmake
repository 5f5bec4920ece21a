# The product's toolchain: the 32-bit Windows DLL, type274-run.exe and every other shipped
# binary, built with mingw-w64's win32 thread flavour. The posix flavour's winpthreads, linked
# in statically, takes a TLS index on each load of the DLL and never gives it back, so a host
# that loads and unloads the library runs out of them after about a thousand cycles.
set(TYPE274_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
# The test programs need the posix flavour (GoogleTest does not build with win32 threads):
# the tests folder builds them in a tree of its own with this toolchain, against this tree's
# DLL and tool.
set(TYPE274_TEST_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/mingw-i686-posix.cmake)
