target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_router.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_router.h
  ${CMAKE_CURRENT_LIST_DIR}/app_router_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resolve_redirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/router_notifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/router_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/router_page_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/router_page_model.h
  ${CMAKE_CURRENT_LIST_DIR}/router_notifier.h
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/PlaceholderPage.qml
  ${CMAKE_CURRENT_LIST_DIR}/RouterErrorPage.qml
  ${CMAKE_CURRENT_LIST_DIR}/RouterOutlet.qml
  ${CMAKE_CURRENT_LIST_DIR}/RouterPageStack.qml
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
