# The words, chips and outside addresses of customer support.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/support_addresses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_addresses.h
  ${CMAKE_CURRENT_LIST_DIR}/support_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_labels.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/PhotoPicker.qml
  ${CMAKE_CURRENT_LIST_DIR}/SeverityChip.qml
  ${CMAKE_CURRENT_LIST_DIR}/StatusChip.qml
)
