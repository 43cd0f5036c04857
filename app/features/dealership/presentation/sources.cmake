# The dealership administration: its controller, the administration pages and the "More" hubs.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controllers/workshop_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/admin_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/admin_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/features_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/features_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_more_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_more_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/plans_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/plans_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_more_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_more_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/team_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/team_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/workshop_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/workshop_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/hub_tiles_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/hub_tiles_model.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens ${CMAKE_CURRENT_LIST_DIR}/widgets)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/AdminScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/FeaturesScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/OwnerMoreScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/PlansScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffMoreScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/TeamScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/WorkshopScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/AdminPage.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/HubTiles.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/LanguageTile.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/NotificationsTile.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/SectionLabel.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/SettingsTile.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/SignOutTile.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/ThemeTile.qml
)
