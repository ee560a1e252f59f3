# Pictures of the sample window and its dialogs, drawn offscreen into <build>/screenshots.
add_executable(hxed_sample_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/sample_screenshots.cpp)
target_link_libraries(hxed_sample_screenshots PRIVATE hxedui Qt6::Test)
harmolith_warnings(hxed_sample_screenshots)
add_custom_target(hxed_sample_pictures
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HARMOLITH_AUDIO=null:fast
          $<TARGET_FILE:hxed_sample_screenshots> ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS hxed_sample_screenshots
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Drawing the sample window and its dialogs into ${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(screenshots hxed_sample_pictures)
