// SetNamesForTranslation on every acquisition and operation: each cell the
// class names gets its English text through the language object again,
// the cells it leaves keep their names, and no value or selection moves.
#include "entity_catalogue.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The texts a cell shows: name, a button's label, a combo's options.
QString NameDump(const MParam& cell) {
    // Buttons and combos are picked out before the plain return because their label or options can
    // change while the name stays the same, and a name-only dump would miss that.
    if (const auto* button = DynamicDowncast<MParamButton>(&cell))
        return button->GetLabel() + QStringLiteral(" / ") + cell.GetName();
    // The name is followed by one space and the options in brackets, so a name that itself ends in
    // a space, such as "Frames To Send ", gives two spaces before the bracket. The combo texts in
    // Table depend on this exact form.
    if (const auto* combo = DynamicDowncast<MParamCombo>(&cell))
        return cell.GetName() + QStringLiteral(" [") + combo->GetOptions().join(QLatin1Char('|')) +
               QLatin1Char(']');
    return cell.GetName();
}

// Entry i belongs to cell i of CellsOf, so lists dumped from one entity at different moments can
// be compared by index.
QStringList NameDumps(MEntity& entity) {
    QStringList dumps;
    for (const MParam* cell : CellsOf(entity))
        dumps << NameDump(*cell);
    return dumps;
}

// The values alone: what a record or a copy carries besides the texts.
QString ValueDump(const MParam& cell) {
    if (const auto* b = DynamicDowncast<MParamBool>(&cell))
        return QString::number(b->GetValue());
    if (const auto* i = DynamicDowncast<MParamInt>(&cell))
        return QString::number(i->GetValue());
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit shows up.
    if (const auto* d = DynamicDowncast<MParamDouble>(&cell))
        return QString::number(d->GetValue(), 'g', 17);
    // The selected index and the type are dumped, not the option text, since translation may
    // replace the options but must leave the selection alone.
    if (const auto* combo = DynamicDowncast<MParamCombo>(&cell))
        return QStringLiteral("%1 kind %2").arg(combo->GetValue()).arg(combo->GetType());
    // A cell of another kind, such as a button, adds an empty entry, which keeps the list aligned
    // with the cells.
    return QString();
}

QStringList ValueDumps(MEntity& entity) {
    QStringList dumps;
    for (const MParam* cell : CellsOf(entity))
        dumps << ValueDump(*cell);
    return dumps;
}

// One cell whose final text differs from what the base step or the constructor would predict.
struct Translated {
    CellRef cell;
    QString text; // as NameDump shows it
};

// The exceptions of one class to the general rule in EveryClassNamesItsCellsAgain. A class that
// follows the rule throughout needs no row.
struct ClassNames {
    const CRuntimeClass* runtimeClass;
    // Cells that the class's step skips: they must still show the touched text afterwards, not the
    // constructed one.
    QList<CellRef> kept;
    QList<Translated> renamed;
};

// The table is built on the first call and lives until the program ends, so the pointers NamesOf
// returns into it stay valid.
const QList<ClassNames>& Table() {
    static const QList<ClassNames> table{
        {RUNTIME_CLASS(MHiddenPt),
         {Cell(&MSinglePt::ppmTolerance), Cell(&MSinglePt::frontBack),
          Cell(&MSinglePt::sendFtBkPointsAs), Cell(&MSinglePt::autoOutlierRejection),
          Cell(&MSinglePt::autoOutlierThreshold)},
         {{Cell(&MHiddenPt::bToMeasPoint), QStringLiteral("Bottom Pt. Offset")}}},
        {RUNTIME_CLASS(MSpatialScan),
         {},
         {{Cell(&MAcquisition::samplesPerPt), QStringLiteral("Points")},
          {Cell(&MAcquisition::points), QStringLiteral("Samples/Pt.")}}},
        {RUNTIME_CLASS(MGenericLineScannerScan), {Cell(&MGenericLineScannerScan::noSettings)}, {}},
        {RUNTIME_CLASS(MAutoSphere),
         {Cell(&MAutoGeom::spatialIncrement), Cell(&MAutoGeom::fitThreshold)},
         {}},
        {RUNTIME_CLASS(MNovaScan),
         {},
         {{Cell(&MNovaScan::scanRate),
           QStringLiteral("Rate Type [Full|Middle|Low|Adaptive|2kHz|4kHz|8kHz|16kHz|30kHz]")},
          {Cell(&MNovaScan::horizontalResolution), QStringLiteral("Horizontal angular resolution")},
          {Cell(&MNovaScan::verticalResolution), QStringLiteral("Vertical angular resolution")}}},
        {RUNTIME_CLASS(MAreaScan),
         {Cell(&MAreaScan::signalFilter), Cell(&MAreaScan::measurePPtDistancesButton)},
         {}},
        {RUNTIME_CLASS(MAreaScanL), {Cell(&MAreaScanL::measurePPtDistancesButton)}, {}},
        {RUNTIME_CLASS(MLineScan),
         {Cell(&MLineScan::separateCloudsPerLine), Cell(&MLineScan::measureLPtDistancesButton)},
         {}},
        {RUNTIME_CLASS(MPatchScan), {Cell(&MPatchScan::signalFilter)}, {}},
        {RUNTIME_CLASS(MSendFrames),
         {},
         {{Cell(&MOperation::framesToSend),
           QStringLiteral("Frames To Send  [Raw Frame|Offset Frame|Offset Point|Both "
                          "Offsets|Both Frames|Pt. & Raw Frame|All]")}}},
        {RUNTIME_CLASS(MSendFrameUpdates),
         {},
         {{Cell(&MOperation::framesToSend),
           QStringLiteral("Frames To Send  [Raw Frame|Offset Frame|Offset Point]")}}},
        {RUNTIME_CLASS(MShankPointsBottomSurface),
         {},
         {{Cell(&MOperation::patchShift), QStringLiteral("Thickness")}}},
        {RUNTIME_CLASS(MMakePlane),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make Centroid Pt")}}},
        {RUNTIME_CLASS(MMakeCircle),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make Center Pt")}}},
        {RUNTIME_CLASS(MMakeSphere),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make Center Pt")}}},
        {RUNTIME_CLASS(MMakeCylinder),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make Center Line Pts")}}},
        {RUNTIME_CLASS(MMakeParaboloid),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make Focal Pt. and Vertex")}}},
        {RUNTIME_CLASS(MMakeLine),
         {},
         {{Cell(&MOperation::makeCardinalPts), QStringLiteral("Make End Pts")}}},
    };
    return table;
}

const ClassNames* NamesOf(const EntityClass& c) {
    for (const ClassNames& names : Table()) {
        // The match is on the exact class. A row for a base class does not apply to the classes
        // derived from it.
        if (names.runtimeClass == c.runtimeClass)
            return &names;
    }
    // Null means no exceptions, and the caller then keeps its general expectation unchanged.
    return nullptr;
}

// What the class's base (the acquisition or operation) shows after its own
// step, for the base cells.
QStringList BaseNamesAfterTranslation(const MEntity& entity) {
    std::unique_ptr<MEntity> base;
    if (entity.IsKindOf(RUNTIME_CLASS(MAcquisition)))
        base = std::make_unique<MAcquisition>();
    else
        base = std::make_unique<MOperation>();
    // The cells are touched first so that one the base step leaves alone shows up with its touched
    // text instead of a constructed text that looks freshly set.
    for (MParam* cell : CellsOf(*base))
        TouchCell(*cell);
    base->SetNamesForTranslation();
    return NameDumps(*base);
}

TEST(EntityNames, EveryClassNamesItsCellsAgain) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        // Taken before TouchAll, since the constructed texts are the expected result for the cells
        // the class adds itself.
        const QStringList constructed = NameDumps(*entity);
        TouchAll(*entity);
        const QStringList touched = NameDumps(*entity);
        // Taken after TouchAll, so the later comparison is against changed values and a reset to
        // the defaults would be noticed.
        const QStringList values = ValueDumps(*entity);
        const QStringList baseNames = BaseNamesAfterTranslation(*entity);

        QStringList expected;
        // This relies on CellsOf listing the base cells first. With 3 base cells out of 5, entries
        // 0 to 2 come from the base step and entries 3 and 4 from the constructor.
        for (int i = 0; i < constructed.size(); ++i)
            expected << (i < baseNames.size() ? baseNames[i] : constructed[i]);
        // The exceptions overwrite the general expectation. For MHiddenPt, ppmTolerance goes back
        // to its touched text and bToMeasPoint becomes "Bottom Pt. Offset".
        if (const ClassNames* names = NamesOf(c)) {
            for (int i : IndexesOf(*entity, names->kept))
                expected[i] = touched[i];
            for (const Translated& renamed : names->renamed)
                expected[IndexesOf(*entity, {renamed.cell}).first()] = renamed.text;
        }

        const QString typeName = entity->GetTypeName();
        const QString name = entity->name;
        // The step under test. Everything it is compared with has been captured by now.
        entity->SetNamesForTranslation();
        EXPECT_EQ(NameDumps(*entity), expected);
        EXPECT_EQ(ValueDumps(*entity), values);
        EXPECT_EQ(entity->GetTypeName(), typeName);
        EXPECT_EQ(entity->name, name);
    }
}

TEST(EntityNames, NamesComeFromTheLanguageObject) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deutsch.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One pair per line, English and translation separated by a tab. The text is UTF-8, with the
    // two escaped bytes forming the umlaut in "wählen".
    file.write("Rate Type\tMessrate\nFull\tVoll\n2kHz\t2 kHz\nSelect Pts\tPunkte w\xC3\xA4hlen\n"
               "Show Regions\tBereiche\nPPM Tolerance\tPPM-Toleranz\nSeparate Obs\tEinzeln\n"
               "Make Centroid Pt\tSchwerpunkt\nSettings\tEinstellungen\n");
    // Closing flushes the buffered text to disk, so the loader below reads the complete file.
    file.close();
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));

    MNovaScan nova;
    // Index 4 is the fifth option, "2kHz", which the file maps to "2 kHz". The selection must
    // therefore show the translated text without moving.
    nova.scanRate.SetValue(4);
    nova.SetNamesForTranslation();
    EXPECT_EQ(nova.scanRate.GetName(), QStringLiteral("Messrate"));
    EXPECT_EQ(nova.scanRate.GetValAsString(), QStringLiteral("2 kHz"));
    EXPECT_EQ(nova.scanRate.GetOptions().first(), QStringLiteral("Voll"));
    EXPECT_EQ(nova.addPerimeterPtsButton.GetName(), QString::fromUtf8("Punkte w\xC3\xA4hlen"));
    EXPECT_EQ(nova.showRegionsButton.GetLabel(), QStringLiteral("Bereiche"));

    MSinglePt point;
    point.SetNamesForTranslation();
    EXPECT_EQ(point.ppmTolerance.GetName(), QStringLiteral("PPM-Toleranz"));
    EXPECT_EQ(point.sendFtBkPointsAs.GetOptions().first(), QStringLiteral("Einzeln"));

    MMakePlane plane;
    plane.SetNamesForTranslation();
    EXPECT_EQ(plane.makeCardinalPts.GetName(), QStringLiteral("Schwerpunkt"));
    EXPECT_EQ(plane.fitProfileButton.GetName(), QStringLiteral("Einstellungen"));
    // Constructors ask the language object as well.
    EXPECT_EQ(MNovaScan().scanRate.GetOptions().first(), QStringLiteral("Voll"));
    // The language object is shared by the tests in this process. Left loaded, it would make
    // EveryClassNamesItsCellsAgain see "Messrate" where it expects "Rate Type".
    UlvoLang.Clear();
}

TEST(EntityNames, ALoadedProfileShowsTheCurrentLanguage) {
    // Saved under another language: the record carries the names it had.
    MNovaScan saved;
    saved.scanType.SetText(QStringLiteral("Scantyp"), {QStringLiteral("Rechteck")});
    // Index 3 lies past the single option set above. It has to survive storing and loading,
    // because once the full option list is back it selects "Pointlist".
    saved.scanType.SetValue(3);
    saved.minDistance.SetName(QStringLiteral("Min. Abstand"));
    saved.minDistance.SetValue(1.5);
    MNovaScan loaded;
    ASSERT_EQ(LoadRecord(StoreRecord(saved), loaded), 0);
    // Shows that loading really brought in the stored name, so the English name checked below can
    // only come from SetNamesForTranslation.
    EXPECT_EQ(loaded.minDistance.GetName(), QStringLiteral("Min. Abstand"));
    loaded.SetNamesForTranslation();
    EXPECT_EQ(loaded.minDistance.GetName(), QStringLiteral("Min Distance"));
    EXPECT_DOUBLE_EQ(loaded.minDistance.GetValue(), 1.5);
    EXPECT_EQ(loaded.scanType.GetName(), QStringLiteral("Scan Type"));
    EXPECT_EQ(loaded.scanType.GetValAsString(), QStringLiteral("Pointlist"));
}

} // namespace
