#pragma once
// The simulated tracker's objects; each role has its own header.
#include "vendor/lmf/simenvironmentobjects.h"
#include "vendor/lmf/simlevelobjects.h"
#include "vendor/lmf/simtargetobjects.h"
#include "vendor/lmf/simtrackerparts.h"
