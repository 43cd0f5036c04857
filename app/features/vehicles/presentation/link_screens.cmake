# The link flow's pages (the owner's link form, the staff request list with its match sheet) and
# the owner's home.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens/link_requests_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/link_requests_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/link_vehicle_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/link_vehicle_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_home_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_home_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/owner_next_service_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/owner_next_service_lines.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_match_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_match_sheet_model.h
)
# Both folders are on the include path already (the vehicle pages' own sources.cmake files).
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/LinkRequestsScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/LinkVehicleScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/OwnerHomeScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleMatchSheet.qml
)
