target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_notification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_category.cpp
)
