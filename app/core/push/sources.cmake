target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/desktop_notifier.h
  ${CMAKE_CURRENT_LIST_DIR}/desktop_push_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_push_service.h
  ${CMAKE_CURRENT_LIST_DIR}/local_notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_notifications.h
  ${CMAKE_CURRENT_LIST_DIR}/push_service.cpp
)
