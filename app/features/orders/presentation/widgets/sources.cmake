# The words and chips that show an order's state and vocabulary everywhere in the app.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_labels.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/OrderStatusChip.qml
)
