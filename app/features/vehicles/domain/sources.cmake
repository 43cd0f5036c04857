target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dealership_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_request_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/next_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odometer_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_link_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_link_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_warranty.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_number.cpp
)
