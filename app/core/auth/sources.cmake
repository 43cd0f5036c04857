target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/claims_refresh_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_role.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_derivation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staff_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staff_role.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_documents.cpp
)
