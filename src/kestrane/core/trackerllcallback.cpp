#include "kestrane/core/trackerllcallback.h"

// Out of line, so the interface's type information lives in the library.
TrackerLLCallBack::~TrackerLLCallBack() = default;
