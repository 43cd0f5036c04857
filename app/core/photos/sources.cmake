# Photo picking, compression, upload and recovery.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_compressor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_disk_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_picker_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_reencoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lost_photo_recovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_photo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_photo_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/photo_source.h
  ${CMAKE_CURRENT_LIST_DIR}/photo_source_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_image_picker.cpp
)
