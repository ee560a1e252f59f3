# Pictures of the layer window and its dialogs, drawn offscreen into <build>/screenshots.
add_executable(hxed_layer_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/layer_screenshots.cpp)
target_link_libraries(hxed_layer_screenshots PRIVATE hxedui)
harmolith_warnings(hxed_layer_screenshots)
add_custom_target(hxed_layer_screenshots_run
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          HARMOLITH_PROGRAM_DIR=${HARMOLITH_PROGRAM_DIR} HARMOLITH_AUDIO=null:fast
          $<TARGET_FILE:hxed_layer_screenshots> ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS hxed_layer_screenshots
  WORKING_DIRECTORY ${HARMOLITH_PROGRAM_DIR}
  COMMENT "Drawing the layer window and its dialogs into ${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(hxed_layer_screenshots_run default_bank)
add_dependencies(screenshots hxed_layer_screenshots_run)
