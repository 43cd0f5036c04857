target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data/auth_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/auth_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/persist_pending_role.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation/controllers/phone_auth_controller.cpp
)
