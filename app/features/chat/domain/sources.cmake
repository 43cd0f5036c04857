target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/last_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_type.cpp
)
