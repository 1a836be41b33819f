/*
 * Writes and reads back the fields of the serialisable test classes, storing and loading in the
 * same order because the stream is read sequentially.
 */
#include "archive_test_support.h"

IMPLEMENT_SERIAL(ArchiveTestPoint, CObject, 1)
IMPLEMENT_SERIAL(ArchiveTestSpecialPoint, ArchiveTestPoint, 1)
IMPLEMENT_SERIAL(ArchiveTestLabel, CObject, 0)
IMPLEMENT_SERIAL(ArchiveTestNode, CObject, 0)
IMPLEMENT_DYNCREATE(ArchiveTestDynamic, CObject)

void ArchiveTestPoint::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_value << m_label;
    else
        ar >> m_value >> m_label;
}

void ArchiveTestSpecialPoint::Serialize(CArchive& ar) {
    // Base fields come first in both directions, giving value, label, weight.
    ArchiveTestPoint::Serialize(ar);
    if (ar.IsStoring())
        ar << m_weight;
    else
        ar >> m_weight;
}

void ArchiveTestLabel::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_text;
    else
        ar >> m_text;
}

void ArchiveTestNode::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_name;
    else
        ar >> m_name;
    // Outside the branch, so the children follow the name on both storing and loading.
    m_children.Serialize(ar);
}
