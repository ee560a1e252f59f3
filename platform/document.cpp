/*
 * Keeps the link between documents and views consistent from both ends: whichever is destroyed
 * first clears the other's reference to it, and adding a view to a second document takes it out of
 * the first.
 */
#include "platform/document.h"

#include <algorithm>

namespace hx {

View::~View() {
    if (document_) document_->RemoveView(this);
}

Document::~Document() {
    for (View* v : views_)
        v->document_ = nullptr;
}

void Document::AddView(View* view) {
    if (view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, long hint) {
    // A view may remove itself while being told; iterate over a copy.
    std::vector<View*> views = views_;
    // A view that an earlier OnUpdate removed or destroyed is only compared by address, not
    // called.
    for (View* v : views)
        if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
            v->OnUpdate(sender, hint);
}

} // namespace hx
