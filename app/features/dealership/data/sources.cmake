target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dealership_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dealership_repository.h
)
