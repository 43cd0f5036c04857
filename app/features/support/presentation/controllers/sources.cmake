target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/support_controller.cpp
)
