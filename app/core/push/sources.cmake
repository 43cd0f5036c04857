target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/push_service.cpp
)
