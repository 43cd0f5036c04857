target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dealership.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dealership_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loyalty_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintenance_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rating_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slot_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_range.cpp
  ${CMAKE_CURRENT_LIST_DIR}/towing_config.cpp
)
