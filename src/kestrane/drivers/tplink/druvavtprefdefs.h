#pragma once
// The reflector definitions of a tracker's calibration database, listed for
// the operator; OK makes a manufacturer reflector of each accurately
// defined one. The driver adds them to its library once the dialog ended
// with OK, so a cancelled dialog changes nothing.
#include "framework/ui/dialog.h"
#include "kestrane/base/reflector.h"

#include <QList>
#include <QString>

class CSTReflectorDefinition;

class DRuvavTPRefDefs : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 219;
    static constexpr int IDC_READ = 1241;
    static constexpr int IDC_PATH = 1242;
    static constexpr int IDC_LIST = 1244;
    static constexpr int IDC_BROWSE = 3298;

    explicit DRuvavTPRefDefs(QWidget* parent = nullptr);

    // A list line of a definition.
    static QString ListLine(const CSTReflectorDefinition& definition);
    // The manufacturer reflector of a definition.
    static Reflector MakeReflector(const CSTReflectorDefinition& definition);

    QString mdbPath;
    QString mdbFolder;
    // What OK made of the accurately defined definitions, in table order.
    QList<Reflector> accurateReflectors;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    void FillList();
};
