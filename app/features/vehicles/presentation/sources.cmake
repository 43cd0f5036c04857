target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_type_label.cpp
)
