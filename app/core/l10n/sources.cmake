# Languages: the chosen and the active language, plural rules. ICU supplies locale data.
find_package(ICU REQUIRED COMPONENTS uc i18n)
target_link_libraries(app PUBLIC ICU::i18n ICU::uc)

# Qt 6.4's type registration includes each QML_ELEMENT header by its bare file name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})

target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/language_code.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localization_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plural_selection.cpp
)
