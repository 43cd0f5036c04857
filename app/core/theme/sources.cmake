# Theme: colour scheme from the seed, the type scale, shapes, and the bundled fonts.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundled_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_scheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hct.cpp
)

# Roboto (fonts-roboto) and the Material Icons fonts (scripts/setup) go into the app's resources
# at build time as :/fonts/<file>; neither is kept in the repository.
set(_roboto_dir "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF")
set(_icons_dir "${PROJECT_SOURCE_DIR}/third_party/icons/node_modules/@material-design-icons/font")
set(_font_files
  "${_roboto_dir}/Roboto-Regular.ttf"
  "${_roboto_dir}/Roboto-Medium.ttf"
  "${_roboto_dir}/Roboto-Bold.ttf"
  "${_roboto_dir}/Roboto-Italic.ttf"
  "${_icons_dir}/material-icons.woff2"
  "${_icons_dir}/material-icons-outlined.woff2")
foreach(_font IN LISTS _font_files)
  if(NOT EXISTS "${_font}")
    message(FATAL_ERROR "Missing font ${_font}: run scripts/setup")
  endif()
  get_filename_component(_font_name "${_font}" NAME)
  set_source_files_properties("${_font}" PROPERTIES QT_RESOURCE_ALIAS "${_font_name}")
endforeach()
qt_add_resources(app "bundled_fonts" PREFIX "/fonts" FILES ${_font_files})

# The generated QML type registration includes these headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
