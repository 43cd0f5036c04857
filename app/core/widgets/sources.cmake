# The control set and the feedback components.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/date_picker_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localized_error_seam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snack_bar_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_picker_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_texts.cpp
)

# The generated QML type registration includes these headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
