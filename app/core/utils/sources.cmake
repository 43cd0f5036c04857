target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/formatters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/validators.cpp
)
