target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cloud_dealership_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dealership_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dealership_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dealership_repository.h
  ${CMAKE_CURRENT_LIST_DIR}/invite_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_repository.cpp
)
