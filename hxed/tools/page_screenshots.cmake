# Pictures of the property pages with a curve control (envelope, key routings, continuous
# routings, crossfade) and of the "Add New Routing" dialog, drawn into <build>/screenshots.
add_executable(hxed_page_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/page_screenshots.cpp)
target_link_libraries(hxed_page_screenshots PRIVATE hxedui)
harmolith_warnings(hxed_page_screenshots)
add_custom_target(hxed_page_pictures
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:hxed_page_screenshots> ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS hxed_page_screenshots
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Drawing the editor's property pages into ${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(screenshots hxed_page_pictures)
