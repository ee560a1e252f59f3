// Reading and writing the object sequences of routing items, shared by both routing lists.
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

} // namespace hx
