# Pictures of the property pages with a curve control (envelope, key routings, continuous
# routings, crossfade) and of the "Add New Routing" dialog.
hxed_picture_tool(hxed_page_screenshots page_screenshots.cpp "the editor's property pages")
