target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cloud_startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firebase_functions_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firebase_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firestore_refs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shown_list_snapshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/functions_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/functions_client_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_functions_client.cpp
)
# The cloud project the app names in its options (the ID tokens' audience).
set(VELMORANT_CLOUD_PROJECT "velmorant" CACHE STRING "Cloud project id compiled into the app")
target_compile_definitions(app PRIVATE VELMORANT_CLOUD_PROJECT="${VELMORANT_CLOUD_PROJECT}")
