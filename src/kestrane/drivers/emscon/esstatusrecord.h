#pragma once
// The status record of an emScon driver and the flags its kind adds.
#include "kestrane/core/tkrstatus.h"

#include <memory>

// The flags both emScon status kinds add to the base record.
struct EsStatusFlags {
    bool* ready = nullptr;
    bool* calibrationSet = nullptr;
    bool* reflectorFound = nullptr;
    bool* encodersOK = nullptr;
    bool* status6DValid = nullptr;
    int* laserProcessorState = nullptr;
};

// A driver's status record with the flags of its kind.
struct EsStatusRecord {
    std::unique_ptr<TkrStatus> record;
    EsStatusFlags flags;

    template <typename Status> static EsStatusRecord Of() {
        auto record = std::make_unique<Status>();
        EsStatusFlags flags{&record->ready,          &record->calibrationSet,
                            &record->reflectorFound, &record->encodersOK,
                            &record->status6DValid,  &record->laserProcessorState};
        return {std::move(record), flags};
    }
};
