/*
 * Looks up English texts in a hash table read from a tab-separated UTF-8 file and puts the results
 * into controls and menus. Loading builds a new table aside, swaps it in, raises the revision and
 * empties the list of missing texts; Clear does the same with an empty table. A lookup that finds
 * nothing gives back its key and, in test mode, notes it. The mutex guards that note-keeping only,
 * so load or clear before other threads start asking for texts. The dialog writes settings and
 * leaves the table in memory alone.
 */
#include "ulvo/ulvolang.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QTabBar>

UlvoLanguageSupport UlvoLang;

namespace {

const QString kSection = QStringLiteral("language");
const QString kLanguageEntry = QStringLiteral("Language");
const QString kFontNameEntry = QStringLiteral("FontName");
const QString kFontSizeEntry = QStringLiteral("FontSize");
// Serves as the settings default and as the name of the built-in language, which needs no file; it
// is compared without regard to case.
const QString kEnglish = QStringLiteral("English");

// "\n", "\t", "\\" and "\#" stand for a line break, a tab, a backslash and a
// '#'; any other backslash is kept as it stands (texts hold Windows paths).
QString Unescape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to combine with and is copied too.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar next = text[i + 1];
        if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('\\') || next == QLatin1Char('#'))
            out.append(next);
        else {
            // Only the backslash is consumed here; the next pass copies the character after it. So
            // C:\data stays whole, but C:\new would gain a line break and has to be written
            // C:\\new in the file.
            out.append(c);
            continue;
        }
        ++i;
    }
    return out;
}

// Texts inside a table or list are the program's data, not captions.
bool InsideItemView(const QWidget* widget, const QWidget* window) {
    // Starts at the parent and stops at the window, so a view that itself contains the window does
    // not count.
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

bool IsMenu(const QWidget* widget) {
    return qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget);
}

// Lets the operator pick the language and the user-interface font.
class LanguageDialog : public Dialog {
public:
    // The captions are set in English because OnInitDialog later uses them as lookup keys.
    LanguageDialog(const QString& language, const QString& fontName, int fontSize, QWidget* parent)
        : Dialog(UlvoLanguageSupport::IDD_CHANGE_LANGUAGE, parent), m_language(language),
          m_fontName(fontName), m_fontSize(fontSize) {
        SetWindowText(QStringLiteral("Language and Font"));
        addStatic(IDC_STATIC, QStringLiteral("Language"), {0, 0});
        addCombo(UlvoLanguageSupport::IDC_LANGUAGE, false, {0, 1});
        addStatic(IDC_STATIC, QStringLiteral("Font"), {1, 0});
        addCombo(UlvoLanguageSupport::IDC_FONT_NAME, true, {1, 1});
        addStatic(IDC_STATIC, QStringLiteral("Font Size"), {2, 0});
        addEdit(UlvoLanguageSupport::IDC_FONT_SIZE, {2, 1});
        addButton(IDOK, QStringLiteral("OK"));
        addButton(IDCANCEL, QStringLiteral("Cancel"));
    }

    QString Language() const { return m_language; }
    QString FontName() const { return m_fontName; }
    int FontSize() const { return m_fontSize; }

protected:
    // DoDataExchange selects the language by its position, so the combo is filled before the base
    // class call, in the order AvailableLanguages() gives.
    bool OnInitDialog() override {
        for (const QString& name : UlvoLanguageSupport::AvailableLanguages())
            ComboAddString(UlvoLanguageSupport::IDC_LANGUAGE, name);
        for (const QString& family : QFontDatabase::families())
            ComboAddString(UlvoLanguageSupport::IDC_FONT_NAME, family);
        Dialog::OnInitDialog();
        UlvoLang.Translate(this, 1);
        return true;
    }

    void DoDataExchange(DataExchange& dx) override {
        // Stays -1 when the stored language no longer has a file; no entry matches then.
        int index = -1;
        if (!dx.SaveAndValidate()) {
            const QStringList languages = UlvoLanguageSupport::AvailableLanguages();
            for (int i = 0; i < languages.size() && index < 0; ++i) {
                if (languages[i].compare(m_language, Qt::CaseInsensitive) == 0)
                    index = i;
            }
        }
        DDX_CBIndex(dx, UlvoLanguageSupport::IDC_LANGUAGE, index);
        // The name is read from the combo rather than from a new folder listing, whose positions
        // might have shifted meanwhile. Without a selection the earlier language is kept.
        if (dx.SaveAndValidate() && index >= 0)
            m_language = ComboGetLBText(UlvoLanguageSupport::IDC_LANGUAGE, index);
        DDX_Text(dx, UlvoLanguageSupport::IDC_FONT_NAME, m_fontName);
        DDX_Text(dx, UlvoLanguageSupport::IDC_FONT_SIZE, m_fontSize);
        DDV_MinMaxInt(dx, m_fontSize, 6, 72);
    }

private:
    QString m_language;
    QString m_fontName;
    int m_fontSize;
};

} // namespace

bool UlvoLanguageSupport::LoadLanguageFile() {
    const QString language = AppSettings::GetProfileString(kSection, kLanguageEntry, kEnglish);
    if (language.isEmpty() || language.compare(kEnglish, Qt::CaseInsensitive) == 0) {
        Clear();
        return true;
    }
    if (LoadLanguageFile(QDir(LanguageFolder()).filePath(language + QStringLiteral(".txt"))))
        return true;
    // The overload with a path keeps the earlier texts when it fails, so they are dropped here to
    // really fall back to English.
    Clear();
    return false;
}

bool UlvoLanguageSupport::LoadLanguageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppLog::Warning(
            QStringLiteral("Cannot read the language file %1: %2").arg(path, file.errorString()));
        return false;
    }
    QString content = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would join the first line, and a '#' there would no longer
    // start a comment.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    QHash<QString, QString> texts;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines[number];
        // Files with Windows line ends would otherwise carry the carriage return into every
        // translation.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a '#' in the first column makes a comment; a key that begins with one is written
        // \#.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2 || fields[0].isEmpty()) {
            AppLog::Warning(QStringLiteral("%1 line %2: not \"English<TAB>translation\"; ignored")
                                .arg(path)
                                .arg(number + 1));
            continue;
        }
        // An entry without a translation leaves the English text.
        if (fields[1].isEmpty())
            continue;
        // Unescaping follows the split, so an escaped tab inside a text is not taken for the
        // separator. When a key occurs twice, the later line wins.
        texts.insert(Unescape(fields[0]), Unescape(fields[1]));
    }
    m_texts = std::move(texts);
    // Cuts at the last dot only, as AvailableLanguages() does, so both yield the same name.
    m_language = QFileInfo(path).completeBaseName();
    ++m_revision;
    ForgetMissing();
    return true;
}

void UlvoLanguageSupport::Clear() {
    m_texts.clear();
    m_language = kEnglish;
    ++m_revision;
    ForgetMissing();
}

void UlvoLanguageSupport::ForgetMissing() {
    // Set and list are emptied under one lock so that they keep holding the same texts.
    const QMutexLocker lock(&m_missingLock);
    m_missing.clear();
    m_missingOrder.clear();
}

QStringList UlvoLanguageSupport::MissingTexts() const {
    const QMutexLocker lock(&m_missingLock);
    return m_missingOrder;
}

QString UlvoLanguageSupport::LanguageFolder() {
    return QDir(DataPaths::DataRoot()).filePath(QStringLiteral("Language"));
}

QStringList UlvoLanguageSupport::AvailableLanguages() {
    QStringList names;
    const QFileInfoList files =
        QDir(LanguageFolder()).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // A file named English is left out, since that entry is put first whether or not a file
        // exists.
        if (file.completeBaseName().compare(kEnglish, Qt::CaseInsensitive) != 0)
            names.append(file.completeBaseName());
    }
    names.prepend(kEnglish);
    return names;
}

QString UlvoLanguageSupport::Translate(const QString& text) const {
    QString out;
    // The result can be ignored because Get fills the output in both cases.
    Get(text, out);
    return out;
}

bool UlvoLanguageSupport::Get(const QString& key, QString& out) const {
    // The match is exact: case, blanks and any '&' in a caption belong to the key.
    const auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd()) {
        out = *it;
        return true;
    }
    out = key;
    if (m_testMode && !key.isEmpty())
        NoteMissing(key);
    return false;
}

// The text on display is the key, so call this while the controls still show English. A second
// pass would look up translations and, in test mode, note them as missing.
void UlvoLanguageSupport::Translate(QWidget* window, int flags) {
    if (!window)
        return;
    if (flags & 1)
        window->setWindowTitle(Translate(window->windowTitle()));
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Other windows owned by this one translate themselves.
        if (widget->window() != window->window() || IsMenu(widget) ||
            InsideItemView(widget, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label showing a picture has no text, and setText would remove the picture.
            if (!label->text().isEmpty())
                label->setText(Translate(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->text().isEmpty())
                button->setText(Translate(button->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(Translate(group->title()));
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, Translate(tabs->tabText(i)));
        }
    }
}

void UlvoLanguageSupport::TranslateMenu(QWidget* menu) {
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // The whole text is the key, including any '&' and any shortcut after a tab, which the
        // file writes as \t.
        action->setText(Translate(action->text()));
        // An action that leads back to the menu being walked would recurse without end.
        if (QMenu* submenu = action->menu(); submenu && submenu != menu)
            TranslateMenu(submenu);
    }
}

bool UlvoLanguageSupport::ChangeLanguage(QWidget* parent) {
    const QString language = AppSettings::GetProfileString(kSection, kLanguageEntry, kEnglish);
    const QString fontName = GetFontName();
    const int fontSize = GetFontSize();
    LanguageDialog dialog(language, fontName, fontSize, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    const bool languageChanged = dialog.Language().compare(language, Qt::CaseInsensitive) != 0;
    // Compared with the values the dialog opened with, so accepting the application's default font
    // unchanged stores nothing and the default goes on applying.
    const bool fontChanged = dialog.FontName() != fontName || dialog.FontSize() != fontSize;
    if (languageChanged)
        AppSettings::WriteProfileString(kSection, kLanguageEntry, dialog.Language());
    // Name and size are stored together: changing only the size also fixes the name that was
    // shown.
    if (fontChanged) {
        AppSettings::WriteProfileString(kSection, kFontNameEntry, dialog.FontName());
        AppSettings::WriteProfileInt(kSection, kFontSizeEntry, dialog.FontSize());
    }
    return languageChanged || fontChanged;
}

QString UlvoLanguageSupport::GetFontName() const {
    const QString chosen = AppSettings::GetProfileString(kSection, kFontNameEntry);
    if (!chosen.isEmpty())
        return chosen;
    // Without a widget application there is no default font to ask for, and the name is empty.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::font().family()
                                                                     : QString();
}

int UlvoLanguageSupport::GetFontSize() const {
    // Zero or less counts as no choice.
    const int chosen = AppSettings::GetProfileInt(kSection, kFontSizeEntry, 0);
    if (chosen > 0)
        return chosen;
    // QFontInfo gives points even for a font set in pixels, where QFont::pointSize() would return
    // -1.
    return qobject_cast<QApplication*>(QCoreApplication::instance())
               ? QFontInfo(QApplication::font()).pointSize()
               : 0;
}

void UlvoLanguageSupport::SetTestMode(bool on) {
    m_testMode = on;
    // Switching off discards the collected texts, so fetch MissingTexts() first.
    if (!on)
        ForgetMissing();
}

void UlvoLanguageSupport::NoteMissing(const QString& text) const {
    // Held through the logging below; the mutex is not recursive, so logging must not itself look
    // up a missing text.
    const QMutexLocker lock(&m_missingLock);
    if (m_missing.contains(text))
        return;
    // The set makes the repeat check quick, while the list keeps the order of first requests.
    m_missing.insert(text);
    m_missingOrder.append(text);
    AppLog::Info(QStringLiteral("Language %1 has no text for \"%2\"").arg(m_language, text));
}
