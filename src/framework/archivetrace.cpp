/*
 * Records what a storing archive writes as one flat list of tokens, in writing order. Begin and
 * End bracket named parts, and a stack of open parts gives each value or count its field name.
 * ArchiveScope ties such a pair to a C++ scope and does nothing when the archive is loading or has
 * no trace.
 */
#include "framework/archivetrace.h"

#include "framework/archive.h"

void ArchiveTrace::AddValue(ArchiveToken::Kind kind, qsizetype from, qsizetype to) {
    ArchiveToken token;
    token.kind = kind;
    token.from = from;
    token.to = to;
    if (!m_open.empty()) {
        OpenPart& part = m_open.back();
        if (part.nextField < part.fieldNames.size())
            token.name = part.fieldNames[part.nextField];
        // Counts on past the last name, so surplus fields stay unnamed.
        ++part.nextField;
    }
    m_tokens.push_back(std::move(token));
}

void ArchiveTrace::AddObject(const ArchiveToken& tag) {
    m_tokens.push_back(tag);
    // An object's fields must not use up the names of the part around it.
    if (tag.kind == ArchiveToken::newObject)
        m_open.push_back({});
}

void ArchiveTrace::Begin(const QString& name, const QStringList& fieldNames) {
    ArchiveToken token;
    token.kind = ArchiveToken::begin;
    token.name = name;
    m_tokens.push_back(std::move(token));
    m_open.push_back({fieldNames, 0});
}

void ArchiveTrace::End() {
    ArchiveToken token;
    token.kind = ArchiveToken::end;
    m_tokens.push_back(std::move(token));
    if (!m_open.empty())
        m_open.pop_back();
}

ArchiveScope::ArchiveScope(CArchive& ar, const QString& name, const QStringList& fieldNames)
    : m_trace(ar.IsStoring() ? ar.Trace() : nullptr) {
    if (m_trace)
        m_trace->Begin(name, fieldNames);
}

ArchiveScope::~ArchiveScope() {
    if (m_trace)
        m_trace->End();
}
