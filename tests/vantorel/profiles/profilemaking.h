#pragma once
// A profile of the given parts and a default target, as the store's tests
// build them.
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"

#include <memory>

inline MProfile MakeProfile(const QString& name, const MAcquisition& acquisition,
                            const MOperation& operation) {
    MProfile profile;
    profile.name = name;
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::unique_ptr<MEntity>(acquisition.MakeNewCopy()));
    profile.AddPart(std::unique_ptr<MEntity>(operation.MakeNewCopy()));
    return profile;
}
