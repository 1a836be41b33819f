#pragma once
// The hook through which tests act on dialogs: while a DialogScript lives,
// every dialog with its id that is shown (DoModal or Create) runs the script
// once the event loop runs, after OnInitDialog. The script sets controls and
// presses buttons by id, as an operator would. A modal dialog its script
// leaves open is cancelled, so a test never waits for a person. Scripts nest;
// the newest one for an id answers; a script for kAnyDialog answers every
// dialog that no newer script names. User-interface thread only.
#include <QList>
#include <functional>
#include <memory>

class Dialog;

class DialogScript {
public:
    using Script = std::function<void(Dialog& dialog)>;
    // The id that stands for every dialog.
    static constexpr int kAnyDialog = 0;

    DialogScript(int idd, Script script);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // How many dialogs the script has run for.
    int Runs() const;

    // The script to run for a dialog with this id (counting its runs), or
    // an empty function.
    static Script Find(int idd);

private:
    struct State {
        int idd;
        Script script;
        int runs = 0;
    };
    static QList<std::shared_ptr<State>>& Registry();

    std::shared_ptr<State> m_state;
};
