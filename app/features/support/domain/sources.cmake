target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/assistance_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_statuses.cpp
)
