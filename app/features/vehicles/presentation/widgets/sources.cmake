# Vehicle widgets shared by the pages of other features: the tile and the picker sheet.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.h
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/VehiclePickerSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTile.qml
)
