target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_link_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_link_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_link_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_repository.cpp
)
