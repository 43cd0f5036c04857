target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data/auth_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/auth_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/persist_pending_role.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/phone_auth_controller.cpp
)
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/login_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/login_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/phone_auth_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/phone_auth_screen_model.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/presentation/screens)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/LoginScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/presentation/screens/PhoneAuthScreen.qml
)
