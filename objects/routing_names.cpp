/*
 * Turns the numeric codes of a routing into the words that reports print. An empty string marks an
 * unknown code, and the caller picks the text for it.
 */
#include "objects/routing_names.h"

namespace hx {

std::string RoutingSourceName(int source, int controller, bool continuous) {
    switch (source) {
    case 0:
        return "Nothing (error)";
    case 1:
        return "Note Number";
    case 2:
        return "Velocity";
    case 3:
        return "Controller " + std::to_string(controller);
    case 4:
        // For a key routing this code breaks out to the empty name, just like an unknown one.
        if (continuous) return "Pitch Wheel";
        break;
    case 5:
        if (continuous) return "Channel Aftertouch";
        break;
    default:
        break;
    }
    return "";
}

std::string RoutingDestinationName(int destination, int segment) {
    switch (destination) {
    case 0:
        return "Nowhere (error)";
    case 1:
        return "Volume";
    case 2:
        return "Pitch";
    case 3:
        // Segments count from 0 but print from 1, so segment 1 gives "Amp Env Level 2".
        return "Amp Env Level " + std::to_string(segment + 1);
    case 4:
        return "Amp Env Duration " + std::to_string(segment + 1);
    case 5:
        return "Amp Env Hold Level";
    case 6:
        return "Amp Env Release Duration";
    default:
        break;
    }
    return "";
}

} // namespace hx
