# The vehicle picker sheet that other features' forms open (the tile is with the vehicle pages), and
# the vehicle label their lists show.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_picker_sheet_model.h
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_choice.h
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_label_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_label_parts.h
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/VehiclePickerSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/VehicleChoiceRow.qml
  ${CMAKE_CURRENT_LIST_DIR}/VehicleLabelText.qml
)
