target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/support_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_repository.cpp
)
