/*
 * Checks that UlvoLang looks up English texts in a tab-separated language file and applies the
 * results to single texts, dialogs and menus. Most tests write a small file with
 * WriteLanguageFile, load it by path or through the stored language setting, and compare what
 * comes back; a text without an entry comes back unchanged. UlvoLang, the settings and the
 * language folder all outlive a single test, so the fixture resets them before and after each one.
 * The last test works the language dialog through DialogScript and checks what it stores and what
 * takes effect at once.
 */
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "ulvo/ulvolang.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Creates the folder first, because SetUp has just removed it. The file's name without its ending
// is the language's name, which the setting and the list of languages use. The file closes when
// the function returns, so its content is on disk before a caller loads it.
QString WriteLanguageFile(const QString& language, const QByteArray& content) {
    QDir().mkpath(UlvoLanguageSupport::LanguageFolder());
    const QString path =
        QDir(UlvoLanguageSupport::LanguageFolder()).filePath(language + QStringLiteral(".txt"));
    QFile file(path);
    // Opened without text mode, so a byte order mark, CRLF and UTF-8 bytes reach the disk exactly
    // as the test spells them.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

// Gives each test an empty language setting, no language files, no loaded entries and test mode
// off. Without this, a language stored by one test would be picked up by the next
// LoadLanguageFile() without a path.
class Language : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::Store().remove(QStringLiteral("language"));
        // Deletes the folder with everything in it, so LanguageFolder() must not name a place with
        // files to keep while these tests run.
        QDir(UlvoLanguageSupport::LanguageFolder()).removeRecursively();
        UlvoLang.Clear();
        UlvoLang.SetTestMode(false);
    }
    // The same reset afterwards keeps a loaded translation or a stored choice from reaching tests
    // outside this fixture.
    void TearDown() override { SetUp(); }
};

// The file mixes usable entries with lines the loader has to pass over. Escapes are doubled here
// for C++, so the loader sees a backslash and a letter: \n and \t become control characters, \#
// keeps a leading # from starting a comment, and the backslash in C:\Vexlar stays because \V is no
// escape.
TEST_F(Language, FileGivesTranslationsAndUnknownTextsStayEnglish) {
    // BOM, CRLF, comments, escapes, an entry left untranslated and a broken line.
    WriteLanguageFile(QStringLiteral("Deutsch"),
                      "\xEF\xBB\xBF# Deutsch\r\n"
                      "Measure\tMessen\r\n"
                      "\r\n"
                      "All language or font changes will take\\neffect when you restart this "
                      "interface.\tAlle \xC3\x84nderungen\\nwirken nach dem Neustart.\r\n"
                      "  Key  \t  Taste  \n"
                      "\\#Points\tPunkte\n"
                      "C:\\Vexlar Data\tC:\\Vexlar Daten\n"
                      "Tab\\there\tTab\\tda\n"
                      "Untranslated\t\n"
                      "no tab on this line\n"
                      "a\tb\tc\n");
    AppSettings::WriteProfileString(QStringLiteral("language"), QStringLiteral("Language"),
                                    QStringLiteral("Deutsch"));
    // Called without a path, so the language comes from the setting written just above.
    ASSERT_TRUE(UlvoLang.LoadLanguageFile());
    EXPECT_EQ(UlvoLang.GetLanguage(), QStringLiteral("Deutsch"));
    // Six lines count: Measure, the long sentence, Key with its blanks, #Points, the Vexlar path
    // and the Tab entry. The comment, the blank line, the entry with nothing after its tab, the
    // line without a tab and the line with two tabs add nothing.
    EXPECT_EQ(UlvoLang.GetCount(), 6);

    // Lookups are exact. Blanks around a key belong to it, so "  Key  " is found and "Key" is not,
    // and case matters, so "measure" stays as it is.
    const struct {
        const char* english;
        QString expected;
    } cases[] = {
        {"Measure", QStringLiteral("Messen")},
        {"All language or font changes will take\neffect when you restart this interface.",
         QStringLiteral("Alle \u00C4nderungen\nwirken nach dem Neustart.")},
        {"  Key  ", QStringLiteral("  Taste  ")},
        {"Key", QStringLiteral("Key")},
        {"#Points", QStringLiteral("Punkte")},
        {"C:\\Vexlar Data", QStringLiteral("C:\\Vexlar Daten")},
        {"Tab\there", QStringLiteral("Tab\tda")},
        {"Untranslated", QStringLiteral("Untranslated")},
        {"measure", QStringLiteral("measure")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(UlvoLang.Translate(QString::fromUtf8(c.english)), c.expected);
    }

    // The stale value shows that Get writes its output either way: the translation on a hit, the
    // English text on a miss. Only the return value tells the two apart.
    QString out = QStringLiteral("stale");
    EXPECT_TRUE(UlvoLang.Get(QStringLiteral("Measure"), out));
    EXPECT_EQ(out, QStringLiteral("Messen"));
    out = QStringLiteral("stale");
    EXPECT_FALSE(UlvoLang.Get(QStringLiteral("Spatial Scan To VX"), out));
    EXPECT_EQ(out, QStringLiteral("Spatial Scan To VX"));
}

// Deutsch is loaded in between so that the failing load has something to drop; the old entries
// must not survive under the name English.
TEST_F(Language, EnglishNeedsNoFileAndAMissingFileFallsBackToEnglish) {
    EXPECT_TRUE(UlvoLang.LoadLanguageFile());
    EXPECT_EQ(UlvoLang.GetLanguage(), QStringLiteral("English"));

    WriteLanguageFile(QStringLiteral("Deutsch"), "Measure\tMessen\n");
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(
        QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt"))));
    ASSERT_EQ(UlvoLang.Translate(QStringLiteral("Measure")), QStringLiteral("Messen"));

    // No file was written for this language, so the load has to fail.
    AppSettings::WriteProfileString(QStringLiteral("language"), QStringLiteral("Language"),
                                    QStringLiteral("Klingon"));
    EXPECT_FALSE(UlvoLang.LoadLanguageFile());
    EXPECT_EQ(UlvoLang.GetLanguage(), QStringLiteral("English"));
    EXPECT_EQ(UlvoLang.Translate(QStringLiteral("Measure")), QStringLiteral("Measure"));
}

// The edit field and the combo box hold "Measure", which has an entry in the file. They would
// change if their contents were treated like labels, so their staying English is what proves that
// data is left alone.
TEST_F(Language, TranslatesControlTextsButNotData) {
    WriteLanguageFile(QStringLiteral("Deutsch"), "Sample Dialog\tBeispiel\n"
                                                 "Enter name\tName eingeben\n"
                                                 "Quiet Mode\tRuhig\n"
                                                 "Options\tOptionen\n"
                                                 "Cancel\tAbbrechen\n"
                                                 "Measure\tMessen\n");
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(
        QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt"))));

    Dialog dialog(4100);
    dialog.SetWindowText(QStringLiteral("Sample Dialog"));
    dialog.addStatic(1122, QStringLiteral("Enter name"));
    QLineEdit* edit = dialog.addEdit(18453);
    edit->setText(QStringLiteral("Measure"));
    dialog.addGroup(1200, QStringLiteral("Options"));
    dialog.addCheck(1032, QStringLiteral("Quiet Mode"), {-1, 0, 1, 1, 1200});
    dialog.addButton(IDCANCEL, QStringLiteral("Cancel"));
    dialog.addCombo(1036);
    dialog.ComboAddString(1036, QStringLiteral("Measure"));

    // A window the dialog owns translates itself.
    auto* owned = new Dialog(4101, &dialog);
    owned->addStatic(1, QStringLiteral("Options"));

    // With 0 the window title is left alone, with 1 it is translated too. The order matters: after
    // a call with 1 the title would already be German and the check for 0 would fail.
    UlvoLang.Translate(&dialog, 0);
    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Sample Dialog"));
    UlvoLang.Translate(&dialog, 1);
    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Beispiel"));
    EXPECT_EQ(dialog.GetDlgItemText(1122), QStringLiteral("Name eingeben"));
    EXPECT_EQ(dialog.GetDlgItemText(1200), QStringLiteral("Optionen"));
    EXPECT_EQ(dialog.GetDlgItemText(1032), QStringLiteral("Ruhig"));
    EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), QStringLiteral("Abbrechen"));
    EXPECT_EQ(dialog.GetDlgItemText(18453), QStringLiteral("Measure"));
    EXPECT_EQ(dialog.ComboGetLBText(1036, 0), QStringLiteral("Measure"));
    // "Options" has an entry and the group box above did change, so the text stays here only
    // because the walk stops at the owned window.
    EXPECT_EQ(owned->GetDlgItemText(1), QStringLiteral("Options"));
}

// Covers a menu in the bar, a submenu, an action two menus deep and an action placed directly in
// the bar. The blank at the end of "Bubble " is part of the key, and the separator must not stop
// the walk before "Weather", which has no entry.
TEST_F(Language, TranslatesMenusIntoSubmenus) {
    WriteLanguageFile(QStringLiteral("Deutsch"), "Devices\tGer\xC3\xA4te\n"
                                                 "Level\tNiveau\n"
                                                 "Bubble \tBlase \n"
                                                 "Units\tEinheiten\n");
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(
        QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt"))));

    QMenuBar bar;
    QMenu* devices = bar.addMenu(QStringLiteral("Devices"));
    QMenu* level = devices->addMenu(QStringLiteral("Level"));
    QAction* bubble = level->addAction(QStringLiteral("Bubble "));
    devices->addSeparator();
    QAction* other = devices->addAction(QStringLiteral("Weather"));
    QAction* units = bar.addAction(QStringLiteral("Units"));

    UlvoLang.TranslateMenu(&bar);
    EXPECT_EQ(devices->title(), QStringLiteral("Ger\u00E4te"));
    EXPECT_EQ(level->title(), QStringLiteral("Niveau"));
    EXPECT_EQ(bubble->text(), QStringLiteral("Blase "));
    EXPECT_EQ(other->text(), QStringLiteral("Weather"));
    EXPECT_EQ(units->text(), QStringLiteral("Einheiten"));
}

// "Home" is looked up once before test mode is on and must not be recorded then. Afterwards the
// list keeps the order of first lookup without repeats, and "Measure" stays out because it has a
// translation.
TEST_F(Language, TestModeListsEachMissingTextOnce) {
    WriteLanguageFile(QStringLiteral("Deutsch"), "Measure\tMessen\n");
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(
        QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt"))));
    UlvoLang.Translate(QStringLiteral("Home"));
    EXPECT_TRUE(UlvoLang.MissingTexts().isEmpty());

    UlvoLang.SetTestMode(true);
    UlvoLang.Translate(QStringLiteral("Measure"));
    UlvoLang.Translate(QStringLiteral("Home"));
    UlvoLang.Translate(QStringLiteral("Remote"));
    UlvoLang.Translate(QStringLiteral("Home"));
    EXPECT_EQ(UlvoLang.Translate(QStringLiteral("Home")), QStringLiteral("Home"));
    EXPECT_EQ(UlvoLang.MissingTexts(),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Remote")}));

    UlvoLang.SetTestMode(false);
    // Leaving test mode empties the list, so it has to be read before.
    EXPECT_TRUE(UlvoLang.MissingTexts().isEmpty());
}

TEST_F(Language, ChangeLanguageStoresTheOperatorsChoice) {
    WriteLanguageFile(QStringLiteral("Deutsch"), "Measure\tMessen\n");
    WriteLanguageFile(QStringLiteral("Francais"), "Measure\tMesurer\n");
    // English comes first although it has no file. The positions in this list are the combo box
    // indexes used below: 0 English, 1 Deutsch, 2 Francais.
    EXPECT_EQ(UlvoLanguageSupport::AvailableLanguages(),
              (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"),
                           QStringLiteral("Francais")}));

    const QString section = QStringLiteral("language");
    {
        // The script has to exist before ChangeLanguage opens the dialog, since it supplies the
        // operator's input. Each block ends its script before the next one for the same dialog is
        // made.
        DialogScript script(UlvoLanguageSupport::IDD_CHANGE_LANGUAGE, [](Dialog& dialog) {
            EXPECT_EQ(dialog.ComboGetCurSel(UlvoLanguageSupport::IDC_LANGUAGE), 0);
            dialog.SelectComboItem(UlvoLanguageSupport::IDC_LANGUAGE, 2);
            dialog.ClickButton(IDOK);
        });
        EXPECT_TRUE(UlvoLang.ChangeLanguage());
        EXPECT_EQ(script.Runs(), 1);
    }
    EXPECT_EQ(AppSettings::GetProfileString(section, QStringLiteral("Language")),
              QStringLiteral("Francais"));
    // The language in use changes only at the next start.
    EXPECT_EQ(UlvoLang.GetLanguage(), QStringLiteral("English"));

    {
        // The same choice again is no change.
        DialogScript script(UlvoLanguageSupport::IDD_CHANGE_LANGUAGE, [](Dialog& dialog) {
            // The dialog opens on the stored choice, index 2, although the language in use is
            // still English.
            EXPECT_EQ(dialog.ComboGetCurSel(UlvoLanguageSupport::IDC_LANGUAGE), 2);
            dialog.ClickButton(IDOK);
        });
        EXPECT_FALSE(UlvoLang.ChangeLanguage());
    }
    {
        DialogScript script(UlvoLanguageSupport::IDD_CHANGE_LANGUAGE, [](Dialog& dialog) {
            dialog.SetDlgItemText(UlvoLanguageSupport::IDC_FONT_SIZE, QStringLiteral("14"));
            dialog.ClickButton(IDOK);
        });
        // A new font size alone counts as a change, and unlike the language it is visible through
        // GetFontSize at once.
        EXPECT_TRUE(UlvoLang.ChangeLanguage());
    }
    EXPECT_EQ(UlvoLang.GetFontSize(), 14);
    {
        // Cancel keeps everything.
        DialogScript script(UlvoLanguageSupport::IDD_CHANGE_LANGUAGE, [](Dialog& dialog) {
            dialog.SelectComboItem(UlvoLanguageSupport::IDC_LANGUAGE, 1);
            dialog.SetDlgItemText(UlvoLanguageSupport::IDC_FONT_SIZE, QStringLiteral("20"));
            dialog.ClickButton(IDCANCEL);
        });
        EXPECT_FALSE(UlvoLang.ChangeLanguage());
    }
    EXPECT_EQ(AppSettings::GetProfileString(section, QStringLiteral("Language")),
              QStringLiteral("Francais"));
    EXPECT_EQ(UlvoLang.GetFontSize(), 14);
}

} // namespace
