# Pictures of the layer window and its dialogs.
hxed_picture_tool(hxed_layer_screenshots layer_screenshots.cpp "the layer window and its dialogs"
                  IN_PROGRAM_FOLDER)
