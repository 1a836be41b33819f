/*
 * Checks a name-entry dialog: the texts it starts with, and what its public strings hold after it
 * closes by OK or by cancelling. A script lambda works the controls while the dialog is shown and
 * copies what they display into locals, which are checked once the modal call has returned.
 */
#include "vantorel/app/dnamedlg.h"

#include "framework/settings.h"
#include "support/dialogdriver.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(DNameDlg, DefaultsAreTheTranslatedCaptionAndPromptAndNoName) {
    const DNameDlg dialog;
    EXPECT_EQ(dialog.GetDialogId(), 229);
    EXPECT_EQ(dialog.caption, QStringLiteral("Name"));
    EXPECT_EQ(dialog.prompt, QStringLiteral("Enter Name"));
    EXPECT_TRUE(dialog.name.isEmpty());
}

TEST(DNameDlg, OkTakesTheEditedNameAndCancelKeepsThePreset) {
    const struct {
        const char* what;
        bool ok;
        QString expected;
    } cases[] = {{"answered", true, QStringLiteral("Bore 7")},
                 {"cancelled", false, QStringLiteral("Plane 1")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DNameDlg dialog;
        dialog.caption = QStringLiteral("Plane Name");
        dialog.prompt = QStringLiteral("Name of the fitted plane");
        dialog.name = QStringLiteral("Plane 1");
        QString caption;
        QString prompt;
        QString shownName;
        // Stays false if the script is not run, so the test stops at ASSERT_TRUE instead of
        // comparing strings that were not filled.
        bool ran = false;
        const int result = RunModalWithScript(
            dialog,
            [&](DNameDlg& shown) {
                caption = shown.GetWindowText();
                prompt = shown.GetDlgItemText(DNameDlg::IDC_PROMPT);
                shownName = shown.GetDlgItemText(DNameDlg::IDC_NAME);
                // Both rows type the same text, so only the way of closing decides: OK turns Plane
                // 1 into Bore 7, while reject() must leave Plane 1.
                shown.SetDlgItemText(DNameDlg::IDC_NAME, QStringLiteral("Bore 7"));
                if (c.ok)
                    shown.ClickButton(IDOK);
                else
                    shown.reject();
            },
            &ran);
        ASSERT_TRUE(ran);
        EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(caption, QStringLiteral("Plane Name"));
        EXPECT_EQ(prompt, QStringLiteral("Name of the fitted plane"));
        EXPECT_EQ(shownName, QStringLiteral("Plane 1"));
        EXPECT_EQ(dialog.name, c.expected);
        EXPECT_TRUE(
            AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("vantorel_namedlg"))
                .isValid());
    }
}
