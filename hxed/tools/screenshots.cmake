# Pictures of the editor's real windows.
hxed_picture_tool(hxed_screenshots screenshots.cpp "the editor's windows")
