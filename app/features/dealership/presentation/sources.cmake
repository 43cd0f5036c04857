# The dealership administration: its controller, the administration pages and the "More" hubs.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controllers/workshop_controller.cpp
)
