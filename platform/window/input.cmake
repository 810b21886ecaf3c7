# Input routing, the caret and cursors (included by this folder's CMakeLists.txt).
target_sources(fettle_platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/input.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/caret.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cursor.cpp)
