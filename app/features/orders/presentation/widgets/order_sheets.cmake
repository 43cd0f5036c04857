# The order page's cards and sheets: line items, payments, quote, photos, reason, diagnosis, mechanic,
# vehicle and the rating banner; the status, delivery, item, payment and diagnosis sheets.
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
  ${CMAKE_CURRENT_LIST_DIR}/OrderAmountRow.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderDeliverySheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderDiagnosisCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderDiagnosisSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderItemsCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderItemSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderMechanicCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderPageText.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderPaymentSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderPaymentsCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderPhotosCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderQuoteCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderRateBanner.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderReasonCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderStatusSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/OrderVehicleCard.qml
)
