# The vehicle picker sheet that other features' forms open (the tile is with the vehicle pages).
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.h
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_choice.h
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/VehiclePickerSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/VehicleChoiceRow.qml
)
