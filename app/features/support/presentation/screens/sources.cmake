# The owner's support pages (rating, fault report, towing request) and the staff support inbox.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rate_order_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_order_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/report_fault_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_fault_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/request_assistance_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_assistance_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/staff_support_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staff_support_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/support_tabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_tabs.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/RateOrderScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/ReportFaultScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/RequestAssistanceScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/StaffSupportScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/SupportAssistanceTab.qml
  ${CMAKE_CURRENT_LIST_DIR}/SupportFaultsTab.qml
)
