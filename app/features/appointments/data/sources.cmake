target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/appointment_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appointment_repository.cpp
)
