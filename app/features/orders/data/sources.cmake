target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/create_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_fields.h
  ${CMAKE_CURRENT_LIST_DIR}/service_order_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_order_repository.cpp
)
