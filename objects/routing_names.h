// The names of a routing's sources and destinations as the texts about patches print them:
// "Note Number", "Controller 7", "Amp Env Level 2", ... Each text says itself what it prints
// for a code that names nothing.
#pragma once

#include <string>

namespace hx {

// The source's name; "" for a code that names no source. Codes 4 and 5 (the pitch wheel
// and channel aftertouch) are sources of continuous routings only.
std::string RoutingSourceName(int source, int controller, bool continuous);
// The destination's name (segment counts from 0); "" for a code that names none.
std::string RoutingDestinationName(int destination, int segment);

} // namespace hx
