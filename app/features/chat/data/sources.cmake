target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chat_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_repository.cpp
)
