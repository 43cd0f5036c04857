target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formatters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/validators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_thread.cpp
)
