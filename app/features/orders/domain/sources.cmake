target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_estimate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_payment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_amount.cpp
)
