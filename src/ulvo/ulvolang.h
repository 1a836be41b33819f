#pragma once
// The language object: every text shown to the operator passes through
// UlvoLang, which gives the text of the chosen language, or the English
// text itself when the language file has none. The language and the
// user-interface font are the operator's choice (ChangeLanguage), kept in
// the settings section "language" and taken up at the next start.
// The language file format is described in docs/language-file.md.
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>

class QWidget;

class UlvoLanguageSupport {
public:
    // The dialog of ChangeLanguage and its controls.
    static constexpr int IDD_CHANGE_LANGUAGE = 29100;
    static constexpr int IDC_LANGUAGE = 29101;
    static constexpr int IDC_FONT_NAME = 29102;
    static constexpr int IDC_FONT_SIZE = 29103;

    UlvoLanguageSupport() = default;
    UlvoLanguageSupport(const UlvoLanguageSupport&) = delete;
    UlvoLanguageSupport& operator=(const UlvoLanguageSupport&) = delete;

    // The language file of the language chosen in the settings (none for
    // English). False, and English, when that file cannot be read.
    bool LoadLanguageFile();
    // Reads the file at `path` as the current language, named after the
    // file. False (texts unchanged) when it cannot be opened.
    bool LoadLanguageFile(const QString& path);
    // Back to English: no translations.
    void Clear();

    QString GetLanguage() const { return m_language; }
    int GetCount() const { return static_cast<int>(m_texts.size()); }
    // Changes whenever the texts do (a language file read, or English again),
    // so that texts made earlier can be known to be out of date.
    int GetRevision() const { return m_revision; }
    // "<data root>/Language": one file per language, "<Language>.txt".
    static QString LanguageFolder();
    // "English" followed by the languages that have a file, sorted.
    static QStringList AvailableLanguages();

    // The translation of an English text, or the text itself.
    QString Translate(const QString& text) const;
    // Always fills `out` (with the key itself when there is no translation);
    // true when there is one.
    bool Get(const QString& key, QString& out) const;
    // Translates the texts of a window's controls: labels, buttons, check
    // boxes, radio buttons, group boxes and tabs; with flag 1 the caption as
    // well. Entry fields and lists hold data and keep it; menus go through
    // TranslateMenu.
    void Translate(QWidget* window, int flags);
    // Translates a menu bar's or menu's items, into every submenu.
    void TranslateMenu(QWidget* menu);

    // Lets the operator choose the language and the user-interface font;
    // true when either changed. The choice takes effect at the next start.
    bool ChangeLanguage(QWidget* parent = nullptr);

    // The user-interface font chosen; without a choice, the application's.
    QString GetFontName() const;
    int GetFontSize() const; // points

    // Test mode collects every text asked for that the language file lacks,
    // once each, and logs it: a translator's list of what is missing.
    void SetTestMode(bool on);
    bool IsTestMode() const { return m_testMode; }
    QStringList MissingTexts() const;

private:
    void NoteMissing(const QString& text) const;
    void ForgetMissing();

    QString m_language = QStringLiteral("English");
    QHash<QString, QString> m_texts;
    int m_revision = 0;
    std::atomic<bool> m_testMode = false;
    // Texts may be asked for on reader threads as well.
    mutable QMutex m_missingLock;
    mutable QSet<QString> m_missing;
    mutable QStringList m_missingOrder;
};

// The program's one language object.
extern UlvoLanguageSupport UlvoLang;

// One of this program's fixed English texts in the operator's language.
inline QString Tr(const char* text) {
    return UlvoLang.Translate(QString::fromUtf8(text));
}
