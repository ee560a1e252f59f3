# Pictures of the sample window and its dialogs.
hxed_picture_tool(hxed_sample_screenshots sample_screenshots.cpp
                  "the sample window and its dialogs" LIBS Qt6::Test)
