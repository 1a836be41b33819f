#pragma once
// "Group and Target": the current group and target names in large letters,
// to be read from a distance. Modeless; the main dialog keeps it through its
// tracker and hands it every change of the two names.
#include "kestrane/dialogs/watchwindow.h"

#include <QTimer>

class QMouseEvent;

class DBigGroupAndTarget : public WatchWindow {
    Q_OBJECT
public:
    enum { IDD = 205 };
    enum { IDC_WATCH = 1309 };
    static constexpr const char* kPersistKey = "vantorel_biggroupandtargdlg";
    // The first drawing waits for the window to settle.
    static constexpr int kFirstDrawMs = 100;

    explicit DBigGroupAndTarget(ModelessDialogTracker& tracker, QWidget* parent = nullptr);

    // Opens one kept by the tracker; it deletes itself when closed.
    static DBigGroupAndTarget* OpenModeless(ModelessDialogTracker& tracker, QWidget* parent);

    // The first and the second line; shown at once unless the window is
    // minimised or hidden, else when it shows again.
    void SetGroupText(const QString& text);
    void SetTargetText(const QString& text);

    bool IsFirstDrawPending() const { return m_firstDraw.isActive(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_firstDraw;
};
