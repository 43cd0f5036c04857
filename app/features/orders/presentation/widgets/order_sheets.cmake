# The order page's cards and sheets: line items, payments, status, delivery and diagnosis.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_delivery_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_delivery_sheet_model.h
  ${CMAKE_CURRENT_LIST_DIR}/order_item_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_item_sheet_model.h
  ${CMAKE_CURRENT_LIST_DIR}/order_number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_number_text.h
  ${CMAKE_CURRENT_LIST_DIR}/order_payment_sheet_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_payment_sheet_model.h
)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/OrderCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderDeliverySheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderDiagnosisSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderItemSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderPaymentSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderStatusSheet.qml
)
