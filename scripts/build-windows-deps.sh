#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links, into build/windows-deps/x86_64-w64-mingw32:
#   GLEW        from Debian's glew source package (fetched by scripts/bootstrap.sh --windows),
#               as a static library used with GLEW_STATIC, with a CMake package file;
#   GoogleTest  from Debian's googletest sources (/usr/src/googletest), for the Windows tests;
#   stb         Debian's header-only image library (libstb-dev), copied beside them.
# Each is skipped when already built.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/windows-deps"
triple=x86_64-w64-mingw32
prefix="$deps/$triple"
toolchain="$repo/cmake/toolchain-mingw64.cmake"

build_glew() {
  local source
  source=$(compgen -G "$deps/src/glew-*" | head -n 1 || true)
  if [ -z "$source" ] || [ ! -f "$source/src/glew.c" ]; then
    echo "build-windows-deps: no GLEW source in $deps/src; run scripts/bootstrap.sh --windows" >&2
    exit 1
  fi
  local objects="$deps/glew-build"
  mkdir -p "$objects" "$prefix/lib" "$prefix/include/GL" "$prefix/lib/cmake/GLEW"
  "$triple-gcc" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$source/include" -c "$source/src/glew.c" -o "$objects/glew.o"
  rm -f "$prefix/lib/libglew32s.a"
  "$triple-ar" rcs "$prefix/lib/libglew32s.a" "$objects/glew.o"
  cp "$source"/include/GL/{glew.h,wglew.h} "$prefix/include/GL/"
  cp "$source/LICENSE.txt" "$prefix/lib/cmake/GLEW/LICENSE-glew.txt"
  # A package file so that find_package(GLEW) yields GLEW::GLEW carrying GLEW_STATIC itself.
  cat > "$prefix/lib/cmake/GLEW/GLEWConfig.cmake" <<'CONFIG'
get_filename_component(_glew_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET GLEW::GLEW)
  add_library(GLEW::GLEW STATIC IMPORTED)
  set_target_properties(GLEW::GLEW PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "${_glew_prefix}/lib/libglew32s.a"
    IMPORTED_LOCATION_RELEASE "${_glew_prefix}/lib/libglew32s.a"
    IMPORTED_LINK_INTERFACE_LIBRARIES_RELEASE opengl32
    INTERFACE_INCLUDE_DIRECTORIES "${_glew_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "GLEW_STATIC;GLEW_NO_GLU"
    INTERFACE_LINK_LIBRARIES opengl32)
endif()
set(GLEW_VERSION 2.2.0)
unset(_glew_prefix)
CONFIG
  echo "build-windows-deps: GLEW $(basename "$source") -> $prefix/lib/libglew32s.a"
}

build_googletest() {
  local source=/usr/src/googletest
  [ -f "$source/CMakeLists.txt" ] || { echo "build-windows-deps: $source missing (libgtest-dev)" >&2; exit 1; }
  cmake -S "$source" -B "$deps/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORV_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$deps/googletest-build" >/dev/null
  cmake --install "$deps/googletest-build" >/dev/null
  echo "build-windows-deps: GoogleTest -> $prefix"
}

# Header-only C, the same for every target: the cross build cannot look into /usr/include itself.
stage_stb() {
  [ -f /usr/include/stb/stb_image.h ] || { echo "build-windows-deps: /usr/include/stb missing (libstb-dev)" >&2; exit 1; }
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_image_resize.h "$prefix/include/stb/"
}

stage_stb
[ -f "$prefix/lib/libglew32s.a" ] && [ -f "$prefix/lib/cmake/GLEW/GLEWConfig.cmake" ] || build_glew
[ -f "$prefix/lib/libgtest.a" ] || build_googletest
