// The list both routings share (key and continuous): items in order, each owned by the
// list, read and written as an object sequence of item references.
// A file may refer back to an item that another list already holds; such a list gets its
// own copy, so that every item has one owner (charged to the archive, see ChargeCopy).
#pragma once

#include "objects/archive.h"

#include <memory>
#include <vector>

namespace hx {

template <class Item>
void SerializeRoutingItems(CObjectArchive& ar, std::vector<std::unique_ptr<Item>>& items) {
    if (!ar.IsLoading()) {
        ar.WriteObjectSequence(items);
        return;
    }
    items.clear();
    ar.ReadObjectSequence(Item::classInfo, [&ar, &items](CObject* obj, bool isNew) {
        auto* item = static_cast<Item*>(obj);
        if (isNew) {
            items.emplace_back(item);
        } else if (item) {
            ar.ChargeCopy(CopySize(*item));
            auto copy = std::make_unique<Item>();
            copy->Assign(*item);
            items.push_back(std::move(copy));
        }
    });
}

template <class Item> class RoutingList {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    Item* GetItem(int index) const { // null outside the list
        if (index < 0 || index >= GetCount()) return nullptr;
        return items_[std::size_t(index)].get();
    }
    Item* Add() { // appends a new item
        items_.push_back(std::make_unique<Item>());
        return items_.back().get();
    }
    void Append(std::unique_ptr<Item> item) {
        if (item) items_.push_back(std::move(item));
    }
    void Remove(int index) { // deletes the item; no change outside
        if (index < 0 || index >= GetCount()) return;
        items_.erase(items_.begin() + index);
    }
    void RemoveAll() { items_.clear(); }

    // Resizes to the other's count and assigns item by item.
    void Assign(const RoutingList& other) {
        if (this == &other) return;
        while (items_.size() > other.items_.size())
            items_.pop_back();
        while (items_.size() < other.items_.size())
            items_.push_back(std::make_unique<Item>());
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->Assign(*other.items_[i]);
    }

    void Serialize(CObjectArchive& ar) { SerializeRoutingItems(ar, items_); }

protected:
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace hx
