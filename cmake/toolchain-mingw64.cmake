# Cross-compiles the project for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The posix thread flavour of the compilers is used because the win32 flavour of this GCC has no
# std::mutex; its pthread library is linked statically like the C and C++ runtimes, so the DLL
# and ffhost.exe need no DLL beside them. Dependencies cross-built by
# scripts/build-windows-deps.sh (GLEW, GoogleTest, stb) are found under ORV_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ORV_MINGW_TRIPLE}-gcc-posix ${ORV_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ORV_MINGW_TRIPLE}-g++-posix ${ORV_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORV_MINGW_TRIPLE}-windres)
find_program(ORV_MINGW_OBJDUMP NAMES ${ORV_MINGW_TRIPLE}-objdump)

set(ORV_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/${ORV_MINGW_TRIPLE}"
    CACHE PATH "Prefix of the dependencies cross-built for Windows")
get_filename_component(ORV_WINDOWS_DEPS "${ORV_WINDOWS_DEPS}" ABSOLUTE)

set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE} "${ORV_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ORV_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ORV_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ORV_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ORV_STATIC_RUNTIME}")

# Windows programs built here run under Wine: CTest and test discovery go through this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
