# The staff orders board and the order form.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens/order_form_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/order_form_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_orders_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_orders_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/orders_list_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/orders_list_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/orders_table_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/orders_table_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/table_column_widths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/table_column_widths.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens ${CMAKE_CURRENT_LIST_DIR}/widgets)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/OrderFormScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffOrdersScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/OrderTile.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/OrdersList.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/OrdersTable.qml
)
