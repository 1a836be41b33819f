#pragma once
// The fit-profile manager: the store's profiles in a list, to add, copy,
// rename, edit and delete, and to choose one. Works on copies; the store
// takes them back only on OK (GFitProfileWrapper::ManageProfiles).
#include "framework/ui/dialog.h"
#include "plimbar/gfitprofile.h"

#include <memory>
#include <vector>

class QListWidget;

class DFitProfileManagerDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3102 };
    enum {
        IDC_PROFILE_LIST = 3141,
        IDC_NEW_TYPE = 3142,
        IDC_NEW_NAME = 3143,
        IDC_ADD = 3144,
        IDC_COPY = 3145,
        IDC_RENAME = 3146,
        IDC_SETTINGS = 3147,
        IDC_DELETE = 3148,
    };

    // The profiles to manage (copied) and the row chosen at the start.
    DFitProfileManagerDlg(const std::vector<const GFitProfile*>& profiles, int selected,
                          QWidget* parent = nullptr);
    ~DFitProfileManagerDlg() override;

    // After OK: the edited profiles and the chosen row (-1 for none).
    std::vector<std::unique_ptr<GFitProfile>> TakeProfiles() { return std::move(m_profiles); }
    int Selected() const { return m_selected; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillList(int row);
    int CurrentRow() const;
    // The name typed for a new or renamed profile, or empty (after telling
    // the operator) when it is blank or taken by a profile other than skip.
    QString NewName(int skip);
    void OnAdd();
    void OnCopy();
    void OnRename();
    void OnSettings();
    void OnDelete();

    std::vector<std::unique_ptr<GFitProfile>> m_profiles;
    int m_selected;
    QListWidget* m_list;
};
