target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/create_order_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_order_controller.cpp
)
