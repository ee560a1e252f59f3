# Pictures of the editor's real windows, drawn offscreen into <build>/screenshots.
add_executable(hxed_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(hxed_screenshots PRIVATE hxedui)
harmolith_warnings(hxed_screenshots)
add_custom_target(hxed_screenshot_pictures
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          HARMOLITH_PROGRAM_DIR=${HARMOLITH_PROGRAM_DIR} HARMOLITH_AUDIO=null:fast
          $<TARGET_FILE:hxed_screenshots> ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS hxed_screenshots
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Drawing the editor's windows into ${CMAKE_BINARY_DIR}/screenshots")
# The default bank is what the pictures show.
add_dependencies(hxed_screenshot_pictures default_bank)
add_dependencies(screenshots hxed_screenshot_pictures)
