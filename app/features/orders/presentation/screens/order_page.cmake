# The service order page.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_rating_seam.h
  ${CMAKE_CURRENT_LIST_DIR}/service_order_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_order_screen_model.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/ServiceOrderScreen.qml
)
