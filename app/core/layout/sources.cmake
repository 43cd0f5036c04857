# Window sizes and adaptive layout.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/adaptive_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adaptive_sheet_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/primary_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readable_padding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_size_class.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adaptive_navigation.h
  ${CMAKE_CURRENT_LIST_DIR}/adaptive_sheet_geometry.h
  ${CMAKE_CURRENT_LIST_DIR}/edge_insets.h
  ${CMAKE_CURRENT_LIST_DIR}/primary_action.h
  ${CMAKE_CURRENT_LIST_DIR}/window_size.h
)

# The generated QML type registration includes these headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})

set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AdaptiveSheets.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/AdaptiveRoot.qml
  ${CMAKE_CURRENT_LIST_DIR}/AdaptiveSheetBody.qml
  ${CMAKE_CURRENT_LIST_DIR}/AdaptiveSheets.qml
  ${CMAKE_CURRENT_LIST_DIR}/AdaptiveSheetSurface.qml
  ${CMAKE_CURRENT_LIST_DIR}/EmptyDetailPane.qml
  ${CMAKE_CURRENT_LIST_DIR}/PaneShell.qml
  ${CMAKE_CURRENT_LIST_DIR}/PrimaryActionButton.qml
  ${CMAKE_CURRENT_LIST_DIR}/PrimaryActionFab.qml
)
