# Records more than one feature names: the vehicle type (a maintenance plan's and a vehicle's).
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_type_label.cpp
)
