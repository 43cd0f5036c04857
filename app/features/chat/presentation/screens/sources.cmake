# The inbox and the conversation pages.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chat_thread_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_thread_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/inbox_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inbox_screen_model.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/ChatThreadScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/InboxScreen.qml
)
