target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/resolve_redirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
)
