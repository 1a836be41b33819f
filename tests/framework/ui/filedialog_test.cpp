/*
 * Checks file dialogs without an operator: filter strings become Qt name filters, a
 * FileDialogScript answers GetFilePath and keeps the requests it was given, and with no script the
 * call returns no path and logs the title. Scripts nest, and the newest one answers until its
 * scope ends.
 */
#include "framework/ui/filedialog.h"

#include "framework/log.h"

#include <gtest/gtest.h>

// Descriptions and patterns alternate between the bars. A description that already names its
// pattern stays as it is, apart from outer spaces; "Programs" lacks one, so "*.pgm;*.bin" is added
// in brackets with a space for the semicolon.
TEST(FileDialog, FiltersInTheSystemsFormBecomeNameFilters) {
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Lecia TP Tracker mdb File (*.mdb)|*.mdb| All Files (*.*)|*.*||",
         {"Lecia TP Tracker mdb File (*.mdb)", "All Files (*.*)"}},
        {"Programs|*.pgm;*.bin||", {"Programs (*.pgm *.bin)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogNameFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

TEST(FileDialog, AScriptAnswersAndSeesTheRequest) {
    FileDialogRequest request;
    request.title = QStringLiteral("Select");
    request.filter = QStringLiteral("A|*.a||");
    request.defaultExtension = QStringLiteral("a");
    request.initialFolder = QStringLiteral("/data");
    {
        FileDialogScript outer([](const FileDialogRequest&) { return QStringLiteral("/x.a"); });
        FileDialogScript inner([](const FileDialogRequest&) { return std::nullopt; });
        EXPECT_EQ(GetFilePath(request), std::nullopt);
        ASSERT_EQ(inner.Requests().size(), 1);
        EXPECT_EQ(inner.Requests()[0].title, request.title);
        EXPECT_EQ(inner.Requests()[0].defaultExtension, request.defaultExtension);
        EXPECT_EQ(inner.Requests()[0].initialFolder, request.initialFolder);
        EXPECT_TRUE(outer.Requests().isEmpty());
    }
    FileDialogScript only([](const FileDialogRequest&) { return QStringLiteral("/x.a"); });
    EXPECT_EQ(GetFilePath(request), QStringLiteral("/x.a"));
}

TEST(FileDialog, WithNoOperatorTheDialogIsCancelledAndLogged) {
    FileDialogRequest request;
    request.title = QStringLiteral("Select Something");
    // Takes away lines logged earlier, so the title found below comes from this call.
    AppLog::TakeRecentLines();
    EXPECT_EQ(GetFilePath(request), std::nullopt);
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("Select Something"));
}
