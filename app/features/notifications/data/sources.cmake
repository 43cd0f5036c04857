target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/notification_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_repository.cpp
)
