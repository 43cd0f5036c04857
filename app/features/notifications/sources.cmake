# Alerts: the record, the repository and its providers, the alert list and the settings page.
include(${CMAKE_CURRENT_LIST_DIR}/data/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/domain/sources.cmake)
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/notifications_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/notifications_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/settings_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/settings_screen_model.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/presentation/screens)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/NotificationsScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/SettingsScreen.qml
)
