# The vehicle file pages (staff and owner) with their sections, mileage sheet and order list.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_vehicle_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_vehicle_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_vehicle_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_vehicle_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/odometer_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/odometer_sheet_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_order_summaries.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_orders_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_orders_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_service_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/vehicle_service_lines.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens ${CMAKE_CURRENT_LIST_DIR}/widgets)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/OwnerVehicleScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffVehicleScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/OdometerSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleFileRow.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleFileSection.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleFileText.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/VehicleOrdersList.qml
)
