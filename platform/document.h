// A document owns its data, its path and its modified flag, and tells its views about
// changes with a hint number (0 = refresh everything; other numbers are the document's).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hx {

class Document;

class View {
public:
    virtual ~View();
    // sender is the view that caused the change (it is not told), or null.
    virtual void OnUpdate(View* sender, long hint) = 0;
    Document* GetDocument() const { return document_; }

private:
    friend class Document;
    Document* document_ = nullptr;
};

class Document {
public:
    virtual ~Document();
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& GetPathName() const { return path_; }
    void SetPathName(std::string path) { path_ = std::move(path); }
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) {
        if (modified_ == modified) return;
        modified_ = modified;
        if (modifiedWatcher_) modifiedWatcher_();
    }
    // Called after every change of the modified flag (the window that shows the document's
    // modified mark); a later call replaces the watcher, an empty one removes it.
    void WatchModified(std::function<void()> watcher) { modifiedWatcher_ = std::move(watcher); }

    void AddView(View* view);    // not owned; a view belongs to one document at a time
    void RemoveView(View* view); // also done by the view's destructor
    const std::vector<View*>& Views() const { return views_; }
    // Calls OnUpdate(sender, hint) on every view but the sender.
    void UpdateAllViews(View* sender, long hint = 0);

private:
    std::string path_;
    bool modified_ = false;
    std::function<void()> modifiedWatcher_;
    std::vector<View*> views_;
};

} // namespace hx
