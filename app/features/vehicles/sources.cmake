include(${CMAKE_CURRENT_LIST_DIR}/data/sources.cmake)
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/vehicle_form_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/vehicle_link_controller.cpp
)
