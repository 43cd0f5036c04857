# The frame around the role shells and the staff role names.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_shell_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_shell_model.h
  ${CMAKE_CURRENT_LIST_DIR}/shell_destinations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_seams.h
  ${CMAKE_CURRENT_LIST_DIR}/staff_role_label.cpp
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/AppShellScaffold.qml
)
