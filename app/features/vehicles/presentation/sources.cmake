target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_customers_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_customers_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/vehicle_edit_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/vehicle_edit_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/vehicle_form_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/vehicle_form_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/link_status_label.cpp
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffCustomersScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/VehicleEditScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/VehicleFormScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/LinkStatusChip.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleTile.qml
)
