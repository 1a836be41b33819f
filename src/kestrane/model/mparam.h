#pragma once
// The parameter cells of the measurement-profile model. Each holds a name
// and a value, shows the value as text and takes it back from text. A cell
// is a grid cell as well: a parameter grid puts a cell of the parameter's
// own class into its value column, and the grid's text goes through the
// cell's conversion (SetText parses, then shows the value normalised).
#include "framework/grid/gridcell.h"

#include <QString>
#include <QStringList>

class CArchive;

class MParam : public CGridCell {
    DECLARE_SERIAL(MParam)
public:
    MParam();
    ~MParam() override;

    // Record: version byte 0, the name.
    void Serialize(CArchive& ar) override;
    // The grid's text: the value is taken from it, then shown as
    // GetValAsString, and the cell is marked modified.
    void SetText(const QString& text) override;

    // Copies the name and, from a cell of the same class, the value.
    virtual MParam& operator=(const MParam& other);
    virtual QString GetValAsString() const;
    virtual void SetValFromString(const QString& text);
    virtual void Debug() const;

    // The text of the name column; a button cell's caption.
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // The modified mark the grid readers write: 0x80 after an operator change, else 0.
    int GetModified() const { return m_modified; }
    void SetModified(int modified) { m_modified = modified; }

protected:
    explicit MParam(const QString& name);
    // Loads the base record and then the class's own part; when any of it
    // fails the name is put back, so the cell stays as it was.
    template <class ReadOwn> void LoadRecord(CArchive& ar, ReadOwn&& readOwn);
    // The record of a cell whose own part is one 32-bit integer.
    void SerializeInt32(CArchive& ar, int& value);

private:
    QString m_name;
    int m_modified = 0;
};

class MParamBool : public MParam {
    DECLARE_SERIAL(MParamBool)
public:
    MParamBool();
    MParamBool(const QString& name, int value);

    void Serialize(CArchive& ar) override;
    MParam& operator=(const MParam& other) override;
    MParamBool& operator=(const MParamBool& other);
    // The translated "True" or "False".
    QString GetValAsString() const override;
    // True for "True", "TRUE" and the translated word for true.
    void SetValFromString(const QString& text) override;

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_value = 0;
};

class MParamInt : public MParam {
    DECLARE_SERIAL(MParamInt)
public:
    MParamInt();
    MParamInt(const QString& name, int value);

    void Serialize(CArchive& ar) override;
    MParam& operator=(const MParam& other) override;
    MParamInt& operator=(const MParamInt& other);
    QString GetValAsString() const override;
    // The text's leading decimal integer; 0 when there is none.
    void SetValFromString(const QString& text) override;

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_value = 0;
};

class MParamDouble : public MParam {
    DECLARE_SERIAL(MParamDouble)
public:
    MParamDouble();
    MParamDouble(const QString& name, double value);

    void Serialize(CArchive& ar) override;
    MParam& operator=(const MParam& other) override;
    MParamDouble& operator=(const MParamDouble& other);
    // "%f" of the value prepared for rounding.
    QString GetValAsString() const override;
    // The text's leading decimal number; 0 when there is none.
    void SetValFromString(const QString& text) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Display precision; kept with the cell, not copied.
    int GetPrecision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }

protected:
    double m_value = 0.0;

private:
    int m_precision = 4;
};

// A length held in metres, shown and typed in the current length unit.
class MParamDoubleLength : public MParamDouble {
    DECLARE_SERIAL(MParamDoubleLength)
public:
    MParamDoubleLength();
    MParamDoubleLength(const QString& name, double metres);

    MParamDoubleLength& operator=(const MParamDoubleLength& other);
    using MParamDouble::operator=;
    QString GetValAsString() const override;
    void SetValFromString(const QString& text) override;

    // Metres per unit of the current length unit.
    static double UnitFactor();
};

class MParamCombo : public MParam {
    DECLARE_SERIAL(MParamCombo)
public:
    MParamCombo();
    MParamCombo(const QString& name, int selected, int type);

    // Record: the base record, version 0, selected index, type; the
    // options are not stored.
    void Serialize(CArchive& ar) override;
    MParam& operator=(const MParam& other) override;
    MParamCombo& operator=(const MParamCombo& other);
    // The option at the selected index (GetValue); std::invalid_argument
    // when the cell has no option there.
    QString GetValAsString() const override;
    // Selects the last option that names the same as the text; no match
    // keeps the selection.
    void SetValFromString(const QString& text) override;

    using MParam::SetText;
    // Sets the name and replaces the options; the selection stays.
    void SetText(const QString& name, const QStringList& options);

    // The selected index as it is used. A record may hold one outside the
    // options: it stays as stored (and is written back so, also by copies)
    // while every use takes the constructor's index instead, logged the
    // first time.
    int GetValue() const;
    void SetValue(int selected) {
        m_selected = selected;
        m_fromRecord = false;
    }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const QStringList& GetOptions() const { return m_options; }
    void SetOptions(const QStringList& options) { m_options = options; }
    void AddOption(const QString& option) { m_options.append(option); }

private:
    QStringList m_options;
    int m_selected = 0;
    int m_type = 0;
    int m_default = 0;
    // The index was read from a record (or copied from a cell whose was).
    bool m_fromRecord = false;
    mutable bool m_outsideLogged = false;
};

// A button row: the name is the caption shown in the value column, the
// label is shown in the name column.
class MParamButton : public MParam {
    DECLARE_SERIAL(MParamButton)
public:
    MParamButton();
    MParamButton(const QString& caption, const QString& label);

    // Record: the base record (the caption), version 1, the label.
    void Serialize(CArchive& ar) override;
    MParam& operator=(const MParam& other) override;
    MParamButton& operator=(const MParamButton& other);

    using MParam::SetText;
    void SetText(const QString& caption, const QString& label);

    QString GetLabel() const { return m_label; }
    void SetLabel(const QString& label) { m_label = label; }

private:
    QString m_label;
};
