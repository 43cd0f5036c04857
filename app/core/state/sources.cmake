# The provider container and its bridge to QML.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/action_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/async_value.h
  ${CMAKE_CURRENT_LIST_DIR}/document_change.h
  ${CMAKE_CURRENT_LIST_DIR}/element.h
  ${CMAKE_CURRENT_LIST_DIR}/future_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/live_list_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_list_model.h
  ${CMAKE_CURRENT_LIST_DIR}/node.h
  ${CMAKE_CURRENT_LIST_DIR}/notifier_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/owner_guard.h
  ${CMAKE_CURRENT_LIST_DIR}/provider.h
  ${CMAKE_CURRENT_LIST_DIR}/provider_container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provider_container.h
  ${CMAKE_CURRENT_LIST_DIR}/provider_key.h
  ${CMAKE_CURRENT_LIST_DIR}/provider_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provider_scope.h
  ${CMAKE_CURRENT_LIST_DIR}/providers.h
  ${CMAKE_CURRENT_LIST_DIR}/ref.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/stream.h
  ${CMAKE_CURRENT_LIST_DIR}/stream_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/subscription.h
  ${CMAKE_CURRENT_LIST_DIR}/watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watcher.h
)
# The generated QML type registration includes headers by their bare names.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
