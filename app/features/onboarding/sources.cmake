# The onboarding pages: role choice, the owner's profile, the splash page and the dealership
# create and join pages, with their data and controller.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data/profile_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/profile_repository.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/onboarding_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/onboarding_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/dealership_create_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/dealership_create_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/dealership_join_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/dealership_join_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/onboarding_scaffold_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/onboarding_scaffold_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/owner_profile_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/owner_profile_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/role_select_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/role_select_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/splash_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/splash_layout.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/presentation/screens)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/DealershipCreateScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/DealershipJoinScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/OnboardingScaffold.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/OwnerProfileScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/RoleSelectScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/SplashScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/widgets/VelmorantLogo.qml
)
