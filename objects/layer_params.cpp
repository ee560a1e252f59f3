/*
 * Copies, measures and streams one layer entry, mostly by passing the work to its envelope,
 * crossfade and routing members. A field added here needs a place in Assign and Serialize, and in
 * CopySize if its length varies.
 */
#include "objects/layer_params.h"

namespace hx {

const CRuntimeClass CLayerParams::classInfo{"CLayerParams", 1, &CreateObject<CLayerParams>};

void CLayerParams::Assign(const CLayerParams& other) {
    if (this == &other) return;
    layerName = other.layerName;
    level = other.level;
    envelope.Assign(other.envelope);
    crossfade.Assign(other.crossfade);
    continuousRoutings.Assign(other.continuousRoutings);
    keyRoutings.Assign(other.keyRoutings);
}

std::size_t CopySize(const CLayerParams& entry) {
    // The leading 1 makes even an empty entry count. A five-letter name with four points and no
    // routings gives 1 + 5 + 4 = 10.
    std::size_t size = 1 + entry.layerName.size() + entry.envelope.Points().size();
    for (int i = 0; i < entry.keyRoutings.GetCount(); ++i)
        size += CopySize(*entry.keyRoutings.GetItem(i));
    for (int i = 0; i < entry.continuousRoutings.GetCount(); ++i)
        size += CopySize(*entry.continuousRoutings.GetItem(i));
    return size;
}

void CLayerParams::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        layerName = ar.ReadString();
        level = ar.ReadShort();
    } else {
        ar.WriteString(layerName);
        ar.WriteWord(uint16_t(level));
    }
    // These calls serve both directions, so their order is the file layout.
    envelope.Serialize(ar);
    keyRoutings.Serialize(ar);
    crossfade.Serialize(ar);
    continuousRoutings.Serialize(ar);
}

} // namespace hx
