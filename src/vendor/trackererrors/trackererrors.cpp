// The error table: read once, at the first look-up, and kept until unloaded.
#include "vendor/trackererrors/trackererrors.h"

#include "framework/settings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <optional>

namespace {

struct ErrorText {
    bool autoRecover = false;
    std::string text1, text2, text3;
};

using Table = QHash<int, ErrorText>;

// "\n" in a field is a line break and "\\" a backslash.
std::string Unescaped(const QByteArray& field) {
    // A backslash before any character but n is dropped and that character kept, so "\\" gives one
    // backslash. A single backslash at the very end stays.
    std::string text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            text += next == 'n' ? '\n' : next;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Builds the table line by line and skips a malformed line rather than failing, so one bad entry
// does not cost the others.
Table Read() {
    Table table;
    QFile file(
        QDir(DataPaths::DataRoot()).filePath(QString::fromUtf8(TrackerErrors::kTableFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // readLine keeps the line end; the loop takes off both characters of a CR LF pair.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Splitting comes before unescaping, so what an escape yields cannot shift the fields. The
        // fifth field may be missing, which leaves text3 empty.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 4 || fields.size() > 5)
            continue;
        bool isCode = false;
        const int code = fields[0].trimmed().toInt(&isCode);
        const QByteArray recover = fields[1].trimmed();
        if (!isCode || (recover != "0" && recover != "1"))
            continue;
        // insert replaces an entry with the same code, so of duplicate lines the last one counts.
        table.insert(code, ErrorText{recover == "1", Unescaped(fields[2]), Unescaped(fields[3]),
                                     fields.size() == 5 ? Unescaped(fields[4]) : std::string()});
    }
    return table;
}

// An unset optional means not read yet, which differs from a table that was read and is empty: a
// missing file is not tried again until Unload.
std::optional<Table>& Loaded() {
    static std::optional<Table> table;
    return table;
}

} // namespace

bool GetTPIErrorDescription_VB(int code, std::string& text1, std::string& text2, std::string& text3,
                               bool& autoRecover) {
    std::optional<Table>& table = Loaded();
    if (!table)
        table = Read();
    const auto found = table->constFind(code);
    if (found == table->constEnd())
        return false;
    text1 = found->text1;
    text2 = found->text2;
    text3 = found->text3;
    autoRecover = found->autoRecover;
    return true;
}

namespace TrackerErrors {

void Unload() {
    Loaded().reset();
}

} // namespace TrackerErrors
