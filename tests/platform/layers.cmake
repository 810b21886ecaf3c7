# Fails when a platform folder includes a folder above it. The order, lowest
# first: base, paint, window (with the back-end interface), controls, mfc;
# image sits on paint and gdiplus on image. A lower layer that must reach up
# does so through platform/window/upcalls.h, never by including the upper one.
# Run as: cmake -DROOT=<source dir> -P layers.cmake
cmake_minimum_required(VERSION 3.20)
set(forbid_base     window paint mfc controls backend image gdiplus)
set(forbid_paint    window mfc controls backend image gdiplus)
set(forbid_window   mfc controls image gdiplus)
set(forbid_backend  mfc controls image gdiplus)
set(forbid_controls mfc image gdiplus)
set(forbid_image    window mfc controls backend gdiplus)
set(forbid_gdiplus  window mfc controls backend)

set(bad "")
foreach(layer base paint window backend controls image gdiplus)
  file(GLOB_RECURSE files "${ROOT}/platform/${layer}/*.h" "${ROOT}/platform/${layer}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"platform/([a-z_]+)/.*" "\\1" dir "${line}")
      if(dir IN_LIST forbid_${layer})
        file(RELATIVE_PATH rel "${ROOT}" "${f}")
        list(APPEND bad "${rel}: ${layer} includes ${dir}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "platform layers included upwards:\n  ${text}")
endif()
message(STATUS "platform layers: every include points down")
