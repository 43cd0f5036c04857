target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/appointment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appointment_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/day_slots.cpp
)
