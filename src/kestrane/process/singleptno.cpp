#include "kestrane/process/singleptno.h"

#include "kestrane/core/ubprocessor.h"

bool SinglePtNO::ShowsStatusInRMSMonitor() {
    return false;
}

bool SinglePtNO::ProcessData(TkrDataSet& samples, int samplesPerPoint, bool) {
    if (m_processor) {
        m_processor->OnDiscreteData(samples, samplesPerPoint, m_pointComplete);
        SetProgress(int(m_processor->GetTkrDataSet().GetSize()));
    }
    return true;
}
