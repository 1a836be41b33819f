#pragma once
// The LMF automation object model: one interface per object role, each with
// its identifier. Properties are getters (Set... where the callers write
// them), methods are members; an object's other roles are found by query
// (LmfPtr::Query). Lengths, angles, temperatures and pressures come in the
// units chosen through LmfSettings::Units; times are OLE dates. Every call
// may throw LmfComError, LmfPtr<ILmfExceptionCOM> or another exception.
//
// Each role has its own header; this one brings them all.
#include "vendor/lmf/lmfenvironmentobjects.h"
#include "vendor/lmf/lmfioboxobjects.h"
#include "vendor/lmf/lmflevelobjects.h"
#include "vendor/lmf/lmfmeasurementobjects.h"
#include "vendor/lmf/lmfscanobjects.h"
#include "vendor/lmf/lmftargetobjects.h"
#include "vendor/lmf/lmftrackerobjects.h"
