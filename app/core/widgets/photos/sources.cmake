# The photo strip, the chat photo and the viewer.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/photo_strip_model.cpp
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/ChatPhoto.qml
  ${CMAKE_CURRENT_LIST_DIR}/PhotoSourceSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/PhotoStrip.qml
  ${CMAKE_CURRENT_LIST_DIR}/PhotoThumbnail.qml
  ${CMAKE_CURRENT_LIST_DIR}/PhotoViewer.qml
  ${CMAKE_CURRENT_LIST_DIR}/RoundedCorners.qml
)
