// The window each document kind opens in: the patch window (patch_frame), the layer window
// (layer_window) and the sample window (sample_frame). Each returns null, after its own
// messages, when the file cannot be loaded; an empty path makes a new document.
#pragma once

#include "hxed/document_window.h"

#include <memory>
#include <string>

namespace hx::ed {

std::unique_ptr<DocumentWindow> CreatePatchWindow(const std::string& path,
                                                  const ShellContext& shell);
std::unique_ptr<DocumentWindow> CreateLayerWindow(const std::string& path,
                                                  const ShellContext& shell);
std::unique_ptr<DocumentWindow> CreateSampleWindow(const std::string& path,
                                                   const ShellContext& shell);

} // namespace hx::ed
