#pragma once
// The state of the ATS drivers' target and its moves: the position sent to
// the host, the face, the camera view, the moves' completion states and the
// active reflector, probe and tip.
#include <QString>
#include <QtGlobal>

struct LmfAtsTargetPart {
    // How the move of ADMGoToSearchLock started: refused, a move onto the
    // target that the positioning wait follows, or a searching move whose
    // end the wait-for-reflector flag chooses.
    enum class SearchLockStart { Refused, OnTarget, Searching };

    bool m_bSendReflectorPositions = true;
    // Clock ticks of the last target position sent to the host.
    quint32 m_lastPositionTick = 0;
    bool m_bFrontFace = true;
    bool m_bCameraViewOpen = false;
    // Completion states: 0 pending, 1 done, other failed.
    int m_homeState = 1;
    int m_moveState = 1;
    int m_searchState = 1;
    int m_velocityState = 1;
    int m_pollState = 1;
    // Set when a target position arrived; cleared before pointing.
    bool m_bPositionReceived = false;
    QString m_activeReflectorName;
    QString m_activeProbeName;
    int m_activeTipIndex = -1;
};
