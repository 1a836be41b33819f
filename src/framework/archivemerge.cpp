/*
 * Merges three traced records of one object by turning each flat token list into a tree and
 * walking the three trees side by side. MergeRecords settles what comparing whole records can
 * decide, then builds the trees and hands them to a Merger. From the roots down, parts whose
 * layouts agree are merged value by value, and a part that differs is copied from one side. The
 * output goes to a single archive in record order, while each side's object numbers are translated
 * to those of the merged record. The trees point into the records' tokens, so the records must
 * outlive the merge.
 */
#include "framework/archivemerge.h"

#include "framework/archive.h"
#include "framework/object.h"

#include <QHash>
#include <array>
#include <memory>
#include <optional>

namespace {

// A token with the tokens of its part or object.
struct Node {
    const ArchiveToken* token = nullptr; // null for the whole record
    // Filled only for the root and for tokens that Opens accepts; a leaf keeps it empty.
    std::vector<Node> children;
};

bool Opens(const ArchiveToken& token) {
    return token.kind == ArchiveToken::begin || token.kind == ArchiveToken::newObject;
}

// Null when the tokens do not cover the bytes one after another or a part
// does not close.
std::optional<Node> BuildTree(const TracedRecord& record) {
    // The stack holds the parts still open, outermost first, with the root at its bottom. The
    // pointers stay valid because a part's children vector grows only while that part is on top,
    // when none of its children is on the stack.
    Node root;
    std::vector<Node*> open{&root};
    qsizetype next = 0;
    for (const ArchiveToken& token : record.trace.Tokens()) {
        if (token.kind == ArchiveToken::end) {
            // The root has no end token of its own, so an end that finds only the root open
            // belongs to nothing.
            if (open.size() < 2)
                return std::nullopt;
            open.pop_back();
            continue;
        }
        // A begin token carries no byte range, so it is left out of the check. The others must
        // join up: after a token for bytes 0 to 4 the next must start at 4.
        if (token.kind != ArchiveToken::begin) {
            if (token.from != next || token.to < token.from)
                return std::nullopt;
            next = token.to;
        }
        open.back()->children.push_back({&token, {}});
        if (Opens(token))
            open.push_back(&open.back()->children.back());
    }
    // With every range joined to the last and the final one ending at the record's size, Bytes can
    // slice by any leaf or object tag without leaving the record.
    if (open.size() != 1 || next != record.bytes.size())
        return std::nullopt;
    return root;
}

// Indexes each Triple, m_records and m_objects alike, so the roots given to Run must come in this
// order.
enum Side { baseSide = 0, theirSide = 1, mineSide = 2 };
using Triple = std::array<const Node*, 3>;

class Merger {
public:
    Merger(const TracedRecord& base, const TracedRecord& theirs, const TracedRecord& mine)
        : m_records{&base, &theirs, &mine}, m_archive(std::make_unique<CArchive>(&m_out)) {}

    RecordMerge Run(const Triple& roots) {
        RecordMerge result;
        try {
            MergePart(roots, QString());
            // Destroying the archive ends the writing to m_out before its bytes are taken as the
            // result.
            m_archive.reset();
        } catch (const CArchiveException& error) {
            result.reason = error.Reason();
            return result;
        }
        // A reference that could not be translated does not stop the walk, so the failure is found
        // here and the bytes written so far are not handed out.
        if (!m_reason.isEmpty()) {
            result.reason = m_reason;
            return result;
        }
        result.merged = true;
        result.bytes = m_out;
        result.bothChanged = m_bothChanged;
        return result;
    }

private:
    QByteArrayView Bytes(const Node& node, int side) const {
        const ArchiveToken& token = *node.token;
        return QByteArrayView(m_records[side]->bytes).sliced(token.from, token.to - token.from);
    }

    // The same kind of token in the same place of the layout.
    bool SameSlot(const Node& a, int sideA, const Node& b, int sideB) const {
        if (!a.token || !b.token)
            return !a.token && !b.token;
        const ArchiveToken& x = *a.token;
        const ArchiveToken& y = *b.token;
        if (x.kind != y.kind)
            return false;
        switch (x.kind) {
        case ArchiveToken::begin:
            return x.name == y.name;
        case ArchiveToken::newObject:
            return x.runtimeClass == y.runtimeClass;
        case ArchiveToken::reference:
            return x.index == y.index;
        // Counts must match in their bytes, not just in kind: an array of 3 and one of 4 have
        // different layouts, even if the tokens after them happen to line up.
        case ArchiveToken::count:
            return Bytes(a, sideA) == Bytes(b, sideB);
        default:
            return true;
        }
    }

    // Compares direct children only. A difference deeper down is met when MergePart reaches that
    // inner part, so the smallest part that differs is taken whole and its surroundings still
    // merge field by field.
    bool SameLayout(const Triple& part) const {
        const auto& base = part[baseSide]->children;
        for (int side : {theirSide, mineSide}) {
            const auto& other = part[side]->children;
            if (other.size() != base.size())
                return false;
            for (std::size_t i = 0; i < base.size(); ++i)
                if (!SameSlot(base[i], baseSide, other[i], side))
                    return false;
        }
        return true;
    }

    // Unlike SameLayout this goes all the way down and compares the bytes of values too, so it
    // tells whether a side changed anything in the part.
    bool Equal(const Node& a, int sideA, const Node& b, int sideB) const {
        if (!SameSlot(a, sideA, b, sideB))
            return false;
        if (a.token && a.token->kind == ArchiveToken::value)
            return Bytes(a, sideA) == Bytes(b, sideB);
        if (a.children.size() != b.children.size())
            return false;
        for (std::size_t i = 0; i < a.children.size(); ++i)
            if (!Equal(a.children[i], sideA, b.children[i], sideB))
                return false;
        return true;
    }

    static QString Within(const QString& path, const QString& name) {
        return path.isEmpty() ? name : path + QStringLiteral(" > ") + name;
    }

    // The name of each child of a part, as the log gives it.
    static std::vector<QString> ChildNames(const Node& part, const QString& path) {
        std::vector<QString> names;
        // Values and objects are numbered apart, from 1. A named value still uses up a number:
        // after one named field, an unnamed one is "value 2".
        int values = 0;
        int objects = 0;
        for (const Node& child : part.children) {
            const ArchiveToken& token = *child.token;
            QString name;
            switch (token.kind) {
            case ArchiveToken::begin:
                name = token.name;
                break;
            case ArchiveToken::newObject:
            case ArchiveToken::reference:
            case ArchiveToken::null:
                ++objects;
                name = token.kind == ArchiveToken::newObject
                           ? QStringLiteral("%1 %2")
                                 .arg(QString::fromLatin1(token.runtimeClass->m_lpszClassName))
                                 .arg(objects)
                           : QStringLiteral("object %1").arg(objects);
                break;
            default:
                ++values;
                name = token.name.isEmpty() ? QStringLiteral("value %1").arg(values) : token.name;
                break;
            }
            names.push_back(Within(path, name));
        }
        return names;
    }

    void MergePart(const Triple& part, const QString& path) {
        // This comes before the object's tag is written, because WriteWhole writes the tag itself;
        // the other order would give the tag twice.
        if (!SameLayout(part)) {
            TakeWhole(part, path);
            return;
        }
        // All three sides have this object in the same place, so the index of each is mapped to
        // the one new object.
        if (part[mineSide]->token && part[mineSide]->token->kind == ArchiveToken::newObject)
            WriteNewObject(part, {baseSide, theirSide, mineSide});
        const std::vector<QString> names = ChildNames(*part[mineSide], path);
        for (std::size_t i = 0; i < part[mineSide]->children.size(); ++i) {
            const Triple child{&part[baseSide]->children[i], &part[theirSide]->children[i],
                               &part[mineSide]->children[i]};
            switch (child[mineSide]->token->kind) {
            case ArchiveToken::value:
                MergeValue(child, names[i]);
                break;
            case ArchiveToken::begin:
            case ArchiveToken::newObject:
                MergePart(child, names[i]);
                break;
            default:
                // Counts, null objects and references agree on all sides.
                WriteToken(*child[mineSide], mineSide);
                break;
            }
        }
    }

    // With base 5, theirs 7 and mine 5, the result is 7. With mine 6 it is 6, and the name is
    // noted because both sides moved away from 5 to different values.
    void MergeValue(const Triple& value, const QString& name) {
        const QByteArrayView base = Bytes(*value[baseSide], baseSide);
        const QByteArrayView theirs = Bytes(*value[theirSide], theirSide);
        const QByteArrayView mine = Bytes(*value[mineSide], mineSide);
        const bool mineChanged = mine != base;
        m_archive->Write(mineChanged ? mine.data() : theirs.data(),
                         mineChanged ? mine.size() : theirs.size());
        if (mineChanged && theirs != base && theirs != mine)
            m_bothChanged << name;
    }

    // A part whose layout differs on one side: the side that changed it gives
    // it whole.
    void TakeWhole(const Triple& part, const QString& path) {
        // If mine equals the base, theirs is taken. If both changed the part, mine wins and their
        // changes inside it are dropped, which is noted unless both made the same change.
        const bool mineChanged = !Equal(*part[mineSide], mineSide, *part[baseSide], baseSide);
        const int side = mineChanged ? mineSide : theirSide;
        WriteWhole(*part[side], side);
        if (mineChanged && !Equal(*part[theirSide], theirSide, *part[baseSide], baseSide) &&
            !Equal(*part[theirSide], theirSide, *part[mineSide], mineSide))
            m_bothChanged << (path.isEmpty() ? QStringLiteral("the whole record") : path);
    }

    void WriteWhole(const Node& node, int side) {
        if (node.token) {
            if (node.token->kind == ArchiveToken::newObject)
                WriteNewObject({&node, &node, &node}, {side});
            else if (node.token->kind != ArchiveToken::begin)
                WriteToken(node, side);
        }
        for (const Node& child : node.children)
            WriteWhole(child, side);
    }

    void WriteToken(const Node& node, int side) {
        switch (node.token->kind) {
        case ArchiveToken::null:
            m_archive->WriteObject(nullptr);
            return;
        case ArchiveToken::reference: {
            // The index counts objects in that side's own record. If mine's object 6 was written
            // as the merged record's object 5, a reference to 6 goes out as a reference to 5.
            const auto found = m_objects[side].constFind(node.token->index);
            if (found == m_objects[side].constEnd()) {
                // The object it refers to came from the other record.
                if (m_reason.isEmpty())
                    m_reason = QStringLiteral("an object refers to one that the other record gave");
                // A null stands in only to let the walk go on; m_reason is set by now, so Run
                // reports a failure. Only the first reason is kept.
                m_archive->WriteObject(nullptr);
                return;
            }
            m_archive->WriteObjectReference(*found);
            return;
        }
        default: {
            const QByteArrayView bytes = Bytes(node, side);
            m_archive->Write(bytes.data(), bytes.size());
            return;
        }
        }
    }

    void WriteNewObject(const Triple& object, std::initializer_list<int> sides) {
        // The archive gives the object its number in the merged record. It has to be mapped before
        // the object's children are written, since they may refer back to it.
        const quint32 index = m_archive->WriteNewObjectTag(object[mineSide]->token->runtimeClass);
        for (int side : sides)
            m_objects[side].insert(object[side]->token->index, index);
    }

    std::array<const TracedRecord*, 3> m_records;
    // Declared before m_archive, which writes into it, so that it is built first and destroyed
    // last.
    QByteArray m_out;
    std::unique_ptr<CArchive> m_archive;
    // Each side's index of an object written, to the merged record's.
    std::array<QHash<quint32, quint32>, 3> m_objects;
    QStringList m_bothChanged;
    QString m_reason;
};

} // namespace

TracedRecord StoreTraced(CObject& object) {
    TracedRecord record;
    CArchive ar(&record.bytes);
    ar.SetTrace(&record.trace);
    object.Serialize(ar);
    // The archive is still alive when the record is returned, so its output is flushed first.
    ar.Flush();
    return record;
}

RecordMerge MergeRecords(const TracedRecord& base, const TracedRecord& theirs,
                         const TracedRecord& mine) {
    RecordMerge result;
    // When theirs changed nothing, or both sides hold the same bytes, mine is already the answer.
    // These shortcuts need no trace, so they work even for records whose tokens would not form a
    // tree.
    if (theirs.bytes == base.bytes || mine.bytes == theirs.bytes) {
        result.merged = true;
        result.bytes = mine.bytes;
        return result;
    }
    if (mine.bytes == base.bytes) {
        result.merged = true;
        result.bytes = theirs.bytes;
        return result;
    }
    const std::optional<Node> baseTree = BuildTree(base);
    const std::optional<Node> theirTree = BuildTree(theirs);
    const std::optional<Node> mineTree = BuildTree(mine);
    if (!baseTree || !theirTree || !mineTree) {
        result.reason = QStringLiteral("a record was not traced whole");
        return result;
    }
    // The merger keeps pointers to the records and walks nodes owned by the three trees, all of
    // which live until Run returns.
    Merger merger(base, theirs, mine);
    return merger.Run({&*baseTree, &*theirTree, &*mineTree});
}
