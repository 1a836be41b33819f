#pragma once
// Name and text helpers shared by every layer above.
#include <QString>

namespace StringHelper {

// Non-zero when the two names count as the same: equal after trimming
// surrounding blanks, ignoring case.
int NameCompare(const QString& a, const QString& b);

// True for a decimal number as typed by a person: optional blanks and sign,
// digits with at most one decimal point, an optional exponent. No
// hexadecimal, no "inf" or "nan", no empty text.
bool IsValidNumString(const QString& text);

// True when the text is empty or holds only blanks.
bool IsBlank(const QString& text);

// Splits a name that ends in a number: "Pt012" gives stem "Pt" and number
// text "012", whatever the number of digits. False (outputs unchanged) when the name does not end
// in a digit.
bool DivideNumberedName(const QString& name, QString& stem, QString& numberText);

// Counts the trailing number up or down by step: "Pt9" +1 gives "Pt10",
// "Pt010" -1 gives "Pt009" (a number written with leading zeros keeps its
// width). The number may have any number of digits and does not go below 0. A name without a
// trailing number gets the step appended when it is positive and stays as it is otherwise.
void IncrementName(QString& name, int step = 1);

// The next target name: the last number in the name counts by step and any
// text after that number (a suffix such as "_offset") is dropped, so that
// "Pt12_offset" gives "Pt13". A name without digits counts as IncrementName.
void IncrementTargetName(QString& name, int step = 1);

// Replaces every occurrence of any of the characters; answers how many.
int ReplaceCharacters(QString& text, const QString& characters, QChar replacement);

// The part after the last slash or backslash ("C:\a\b.txt" gives "b.txt").
QString ExtractFilenameFromPathname(const QString& path);
// Splits at the last slash or backslash: the folder (without the trailing
// separator, empty when there is none) and the file name. False when the
// path is empty or ends in a separator.
bool ExtractDirectoryAndFilenameFromPath(const QString& path, QString& directory,
                                         QString& filename);

// "collection::name" gives both parts and true; text without "::" gives an
// empty collection, the whole text as name and false.
bool DissectOptionalCollectionAndGroupName(const QString& text, QString& collection, QString& name);

// A text for the log about the failure being handled: the message of the
// exception in flight when called inside a catch block, otherwise the last
// system error. The context, when given, comes first.
QString GetLastErrorTrace(const QString& context = QString());

} // namespace StringHelper
