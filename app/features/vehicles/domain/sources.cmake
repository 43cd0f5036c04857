target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_type.cpp
)
